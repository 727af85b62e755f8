// Start-to-exit time of the built door for a caller within the ratio limit,
// who goes back to the BBS at once: a remote caller whose terminal answers
// the ANSI request as soon as it arrives (a telnet peer on descriptor 3),
// set beside the same door and drop file with a local logon (DOOR.SYS line
// 1 "COM0:", no link, no ANSI request). The runs alternate, so that both
// see the same machine; the medians are compared. Goal: the remote run
// within 50 ms of the local one.
//
//   zembrol_bench --benchmark_filter=StartToExit
//   ZEMBROL_START_RUNS=50 zembrol_bench ...   (runs of each kind; default 20)
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "run_door.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kConfig =
    "DOOR.SYS\r\nBench BBS\r\nJoe\r\nSysop\r\n10\r\nN\r\n1\r\nVIP\r\n"
    "FRIEND\r\nCOSYSOP\r\n";

// One run from the start of the door to its end, in milliseconds; -1 when
// it did not end with exit code 0.
double RunOnce(bool remote) {
  fakes::ScratchFolder folder;
  // 50 KB down, 10 up: a ratio of 5, within the limit of 10.
  folder.Write(
      "DOOR.SYS",
      fakes::DoorSysFor(remote ? "COM1:" : "COM0:", "JANE CALLER", 10, 50));
  folder.Write("ZEMBROL.CFG", kConfig);
  int ends[2] = {-1, -1};
  fakes::DoorLaunch launch;
  launch.arguments = {"ZEMBROL.CFG"};
  if (remote) {
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
    launch.environment["TARVEL_COM1"] = "fd:3";
    launch.descriptors.emplace_back(ends[1], 3);
  }
  auto start = Clock::now();
  fakes::DoorProcess door(folder.Path(), launch);
  if (remote) {
    ::close(ends[1]);
    // The caller's terminal: answers the request the moment it arrives.
    std::string wire;
    char buffer[4096];
    while (wire.find("\x1b[6n") == std::string::npos) {
      pollfd polled{ends[0], POLLIN, 0};
      if (::poll(&polled, 1, 10000) <= 0) break;
      ssize_t got = ::read(ends[0], buffer, sizeof buffer);
      if (got <= 0) break;
      wire.append(buffer, static_cast<std::size_t>(got));
    }
    const std::string reply = "\xff\xfd\x01\xff\xfd\x03\x1b[24;80R";
    ssize_t put = ::send(ends[0], reply.data(), reply.size(), MSG_NOSIGNAL);
    (void)put;
  }
  // Waits for the end without the test runner's 10 ms steps.
  while (door.Running()) {
    if (Clock::now() - start > std::chrono::seconds(30)) break;
    ::usleep(200);
  }
  double ms =
      std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  int exitCode = door.Wait(1000);
  if (ends[0] >= 0) ::close(ends[0]);
  return exitCode == 0 ? ms : -1;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle]
                                : (values[middle - 1] + values[middle]) / 2;
}

void StartToExit(benchmark::State& state) {
  int runs = 20;
  if (const char* count = std::getenv("ZEMBROL_START_RUNS"))
    runs = std::max(1, std::atoi(count));
  for (auto _ : state) {
    std::vector<double> local, remote;
    RunOnce(false);  // a first run to warm the caches
    for (int run = 0; run < runs; ++run) {
      double l = RunOnce(false);
      double r = RunOnce(true);
      if (l < 0 || r < 0) {
        state.SkipWithError("a run did not end with exit code 0");
        return;
      }
      local.push_back(l);
      remote.push_back(r);
    }
    double localMs = Median(local), remoteMs = Median(remote);
    state.SetIterationTime(remoteMs / 1000);
    state.counters["runs"] = runs;
    state.counters["local_ms"] = localMs;
    state.counters["remote_ms"] = remoteMs;
    state.counters["difference_ms"] = remoteMs - localMs;
  }
}
BENCHMARK(StartToExit)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
