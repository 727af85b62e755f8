// SPDX-License-Identifier: MIT
// Many nodes waiting at once: N built doors, each in its own node folder on
// its own pty (a BBS that forks its doors with /FD on standard input and
// output), each a denied caller whose terminal has answered the ANSI
// request and who then types nothing at the closing prompt. Over the wait
// the CPU time of every door is read from /proc/<pid>/stat (utime + stime)
// and set against the wall time; the peak resident memory of each door is
// its VmHWM, and its share of the memory the fifty use together is its Pss
// (/proc/<pid>/smaps_rollup: each page counted once over the processes that
// map it). The scheduler's nanosecond count (/proc/<pid>/schedstat) is
// reported beside the clock ticks, which are too coarse for an idle door.
// A reading that fails (the door has gone, the kernel keeps no such count)
// is left out and the counts of readings are reported, so a failure never
// stands in a figure. Goals: under 0.5 % of the wall time each, one door or
// fifty; VmHWM and Pss per door at or below the C door kit's measured
// 1.7 MiB and 0.13 MiB.
//
//   zembrol_bench --benchmark_filter=IdleNodes
//   ZEMBROL_IDLE_SECONDS=5 zembrol_bench ...   (a shorter wait; default 20)
//   ZEMBROL_BENCH_DOOR=build/static/zembrol zembrol_bench ...
//                                  (another build of the door: bench/figures.sh
//                                  measures the static one beside the
//                                  build's own)
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "run_door.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Node {
  explicit Node(int number) {
    std::string name = "CALLER " + std::to_string(number);
    folder.Write("DOOR.SYS", fakes::DoorSysFor("COM1:", name, 10, 50));
    folder.Write("ZEMBROL.CFG",
                 "DOOR.SYS\r\nBench BBS\r\nJoe\r\nSysop\r\n0\r\nN\r\n1\r\n"
                 "VIP\r\nFRIEND\r\nCOSYSOP\r\n");
    std::string screen;
    for (int row = 1; row <= 20; ++row)
      screen += "\x1b[1;3" + std::to_string(row % 8) + "m\xdb\xb2\xb1 Row " +
                std::to_string(row) + " of the denial screen\r\n";
    folder.Write("ZEMBROL.ANS", screen);
    fakes::DoorLaunch launch;
    if (const char* other = std::getenv("ZEMBROL_BENCH_DOOR"))
      launch.program = other;
    launch.arguments = {"ZEMBROL.CFG", "/FD"};
    launch.stdinFd = pty.Slave();
    launch.stdoutFd = pty.Slave();
    door = std::make_unique<fakes::DoorProcess>(folder.Path(), launch);
  }
  fakes::ScratchFolder folder;
  fakes::PtyPair pty;
  fakes::Caller caller{pty.Master(), false};
  std::unique_ptr<fakes::DoorProcess> door;
  bool answered = false;
  bool prompted = false;
};

void ReadAll(std::vector<std::unique_ptr<Node>>& nodes, int ms) {
  std::vector<pollfd> fds;
  for (const auto& node : nodes) fds.push_back({node->pty.Master(), POLLIN, 0});
  if (::poll(fds.data(), fds.size(), ms) <= 0) return;
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (fds[i].revents != 0) nodes[i]->caller.ReadWaiting();
}

void IdleNodes(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  int idleSeconds = 20;
  if (const char* seconds = std::getenv("ZEMBROL_IDLE_SECONDS"))
    idleSeconds = std::max(1, std::atoi(seconds));
  for (auto _ : state) {
    std::vector<std::unique_ptr<Node>> nodes;
    for (int number = 1; number <= count; ++number)
      nodes.push_back(std::make_unique<Node>(number));
    // Every terminal answers its door, until all wait at their prompts.
    int prompted = 0;
    auto deadline = Clock::now() + std::chrono::seconds(60);
    while (prompted < count && Clock::now() < deadline) {
      ReadAll(nodes, 100);
      for (auto& node : nodes) {
        std::string data = node->caller.Data();
        if (!node->answered && data.find("\x1b[6n") != std::string::npos) {
          node->caller.Type("\x1b[24;80R");
          node->answered = true;
        }
        if (!node->prompted && data.find("to Continue") != std::string::npos) {
          node->prompted = true;
          ++prompted;
        }
      }
    }
    if (prompted < count) {
      state.SkipWithError("not every door reached its prompt");
      return;
    }
    std::vector<std::optional<double>> cpuBefore, scheduledBefore;
    for (auto& node : nodes) {
      cpuBefore.push_back(bench::CpuSeconds(node->door->Pid()));
      scheduledBefore.push_back(bench::ScheduledSeconds(node->door->Pid()));
    }
    auto wallBefore = Clock::now();
    auto until = wallBefore + std::chrono::seconds(idleSeconds);
    while (Clock::now() < until) ReadAll(nodes, 250);
    double wall =
        std::chrono::duration<double>(Clock::now() - wallBefore).count();
    // Per door: the share of the wall time on a CPU over the wait, when
    // both readings were had.
    auto percentOver = [wall](std::optional<double> before,
                              std::optional<double> after) {
      return before && after
                 ? std::optional<double>(100 * (*after - *before) / wall)
                 : std::nullopt;
    };
    std::vector<std::optional<double>> cpu, scheduled, hwm, rss, pss;
    int running = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      pid_t pid = nodes[i]->door->Pid();
      running += nodes[i]->door->Running() ? 1 : 0;
      cpu.push_back(percentOver(cpuBefore[i], bench::CpuSeconds(pid)));
      scheduled.push_back(
          percentOver(scheduledBefore[i], bench::ScheduledSeconds(pid)));
      hwm.push_back(bench::ProcKib(pid, "status", "VmHWM"));
      rss.push_back(bench::ProcKib(pid, "status", "VmRSS"));
      pss.push_back(bench::ProcKib(pid, "smaps_rollup", "Pss"));
    }
    state.SetIterationTime(wall);
    // The doors end at Enter.
    int clean = 0;
    for (auto& node : nodes) node->caller.Type("\r");
    for (auto& node : nodes) clean += node->door->Wait(30000) == 0 ? 1 : 0;
    state.counters["doors"] = count;
    state.counters["waited_s"] = wall;
    // Each figure with the count of doors it was read from.
    auto report = [&state](const std::string& name, const bench::Summary& s) {
      state.counters[name + "_read"] = s.count;
      if (s.count == 0) return;
      state.counters[name + "_mean"] = s.mean;
      state.counters[name + "_max"] = s.max;
    };
    report("cpu_pct", bench::Summarise(cpu));
    report("sched_pct", bench::Summarise(scheduled));
    report("vmhwm_kib", bench::Summarise(hwm));
    report("vmrss_kib", bench::Summarise(rss));
    report("pss_kib", bench::Summarise(pss));
    state.counters["ran_all_along"] = running == count ? 1 : 0;
    state.counters["ended_cleanly"] = clean;
  }
}
BENCHMARK(IdleNodes)
    ->ArgName("doors")
    ->Arg(1)
    ->Arg(50)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
