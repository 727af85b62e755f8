// SPDX-License-Identifier: MIT
// Start-to-exit time of the built door for a caller within the ratio limit,
// who goes back to the BBS at once with nothing shown, set beside the start
// and end of /bin/true, which does nothing at all. Both are started the
// same way (posix_spawn, as a BBS forks and executes its doors) and timed
// to the moment they end. The door runs as a BBS runs it on a pty (/FD, the
// slave as standard input and output); the caller's terminal answers the
// ANSI request as soon as it arrives. That answer is one round trip through
// the pty, which is measured on the same pty with `cat` echoing a byte and
// taken out. Beside them: the same door for a logon at the BBS's console
// (DOOR.SYS "COM0:", no link, no ANSI request), and what the write-back of
// DOOR.SYS alone costs in the same folder (written beside, flushed to the
// disk with fsync, renamed: the drop file a BBS reads must survive a power
// cut). The runs alternate, so that all see the same machine; medians are
// compared. Goal: the door within 1.5 ms of /bin/true, besides the reply.
//
//   zembrol_bench --benchmark_filter=StartToExit
//   ZEMBROL_START_RUNS=50 zembrol_bench ...   (runs of each kind; default 40)
//   ZEMBROL_BENCH_DOOR=/path/to/zembrol zembrol_bench ...
//                                  (another build of the door, by its full
//                                  path)
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "dosio/host_dos.h"
#include "run_door.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kConfig =
    "DOOR.SYS\r\nBench BBS\r\nJoe\r\nSysop\r\n10\r\nN\r\n1\r\nVIP\r\n"
    "FRIEND\r\nCOSYSOP\r\n";

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start)
      .count();
}

// /bin/true from its start to its end; -1 when it did not end with 0.
double RunTrue(const fakes::ScratchFolder& folder) {
  fakes::DoorLaunch launch;
  launch.program = "/bin/true";
  auto start = Clock::now();
  fakes::DoorProcess process(folder.Path(), launch);
  int exitCode = process.WaitPromptly(10000);
  double ms = MsSince(start);
  return exitCode == 0 ? ms : -1;
}

// Answers the door's cursor-position request the moment it arrives.
void AnswerAnsiRequest(int master) {
  std::string wire;
  char buffer[4096];
  while (wire.find("\x1b[6n") == std::string::npos) {
    pollfd polled{master, POLLIN, 0};
    if (::poll(&polled, 1, 10000) <= 0) return;
    ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got <= 0) return;
    wire.append(buffer, static_cast<std::size_t>(got));
  }
  const std::string reply = "\x1b[24;80R";
  ssize_t put = ::write(master, reply.data(), reply.size());
  (void)put;
}

// The door from its start to its end, in milliseconds; -1 when it did not
// end with exit code 0. Remote: on a pty with /FD, the request answered.
double RunDoor(bool remote) {
  fakes::ScratchFolder folder;
  // 50 KB down, 10 up: a ratio of 5, within the limit of 10.
  folder.Write(
      "DOOR.SYS",
      fakes::DoorSysFor(remote ? "COM1:" : "COM0:", "JANE CALLER", 10, 50));
  folder.Write("ZEMBROL.CFG", kConfig);
  fakes::PtyPair pty;
  bench::MakeRaw(pty);
  fakes::DoorLaunch launch;
  if (const char* other = std::getenv("ZEMBROL_BENCH_DOOR"))
    launch.program = other;
  launch.arguments = {"ZEMBROL.CFG"};
  if (remote) {
    launch.arguments.push_back("/FD");
    launch.stdinFd = pty.Slave();
    launch.stdoutFd = pty.Slave();
  }
  auto start = Clock::now();
  fakes::DoorProcess door(folder.Path(), launch);
  if (remote) AnswerAnsiRequest(pty.Master());
  int exitCode = door.WaitPromptly(30000);
  double ms = MsSince(start);
  return exitCode == 0 ? ms : -1;
}

// The door's write-back of DOOR.SYS alone, through the same disk service.
double RunWriteBack(const fakes::ScratchFolder& folder) {
  dosio::HostDisk disk;
  std::string path = (folder.Path() / "DOOR.SYS").string();
  std::string bytes = fakes::DoorSysFor("COM1:", "JANE CALLER", 10, 50);
  auto start = Clock::now();
  int error = disk.WriteFileAtomic(path, bytes);
  double ms = MsSince(start);
  return error == 0 ? ms : -1;
}

void StartToExit(benchmark::State& state) {
  int runs = 40;
  if (const char* count = std::getenv("ZEMBROL_START_RUNS"))
    runs = std::max(1, std::atoi(count));
  for (auto _ : state) {
    fakes::ScratchFolder folder;
    std::vector<double> trueRuns, remote, local, writeBacks;
    // First runs to warm the caches.
    RunTrue(folder);
    RunDoor(true);
    RunDoor(false);
    for (int run = 0; run < runs; ++run) {
      double t = RunTrue(folder);
      double r = RunDoor(true);
      double l = RunDoor(false);
      double w = RunWriteBack(folder);
      if (t < 0 || r < 0 || l < 0 || w < 0) {
        state.SkipWithError("a run did not end with exit code 0");
        return;
      }
      trueRuns.push_back(t);
      remote.push_back(r);
      local.push_back(l);
      writeBacks.push_back(w);
    }
    fakes::PtyPair pty;
    double replyMs = bench::EchoRoundTripMs(pty, 200);
    double trueMs = bench::Median(trueRuns);
    double remoteMs = bench::Median(remote);
    state.SetIterationTime(remoteMs / 1000);
    state.counters["runs"] = runs;
    state.counters["true_ms"] = trueMs;
    state.counters["remote_ms"] = remoteMs;
    state.counters["local_ms"] = bench::Median(local);
    state.counters["reply_ms"] = replyMs;
    state.counters["writeback_ms"] = bench::Median(writeBacks);
    state.counters["over_true_ms"] = remoteMs - replyMs - trueMs;
  }
}
BENCHMARK(StartToExit)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
