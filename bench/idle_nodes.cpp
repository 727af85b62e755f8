// Many nodes waiting at once: N built doors, each in its own node folder on
// its own pty (a BBS that forks its doors with /FD on standard input and
// output), each a denied caller whose terminal has answered the ANSI
// request and who then types nothing at the closing prompt. Over the wait
// the CPU time of every door is read from /proc/<pid>/stat (utime + stime)
// and set against the wall time; the peak resident memory of each door is
// its VmHWM. The scheduler's nanosecond count (/proc/<pid>/schedstat) is
// reported beside the clock ticks, which are too coarse for an idle door.
// Goals: under 0.5 % of the wall time each, one door or fifty;
// under 8 MiB resident.
//
//   zembrol_bench --benchmark_filter=IdleNodes
//   ZEMBROL_IDLE_SECONDS=5 zembrol_bench ...   (a shorter wait; default 20)
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "run_door.h"

namespace {

using Clock = std::chrono::steady_clock;

// utime + stime of a process, in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::stringstream text;
  text << stat.rdbuf();
  std::string line = text.str();
  std::size_t name = line.rfind(')');
  if (name == std::string::npos) return 0;
  std::istringstream fields(line.substr(name + 2));
  std::string field;
  long long utime = 0, stime = 0;
  // Fields from the third on: state, ppid, ... utime is the 14th, stime
  // the 15th.
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number == 14) utime = std::atoll(field.c_str());
    if (number == 15) stime = std::atoll(field.c_str());
  }
  return static_cast<double>(utime + stime) /
         static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The scheduler's own count of a process's time on a CPU, in seconds (to
// the nanosecond, where utime and stime count in clock ticks); -1 when the
// kernel does not keep it.
double ScheduledSeconds(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  long long onCpu = 0;
  if (!(schedstat >> onCpu)) return -1;
  return static_cast<double>(onCpu) / 1e9;
}

// A line of /proc/<pid>/status in kilobytes (VmHWM, VmRSS).
double StatusKib(pid_t pid, const std::string& key) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(key + ":"))
      return std::atof(line.c_str() + key.size() + 1);
  return 0;
}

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
    std::vector<double> cpuBefore, scheduledBefore;
    for (auto& node : nodes) {
      cpuBefore.push_back(CpuSeconds(node->door->Pid()));
      scheduledBefore.push_back(ScheduledSeconds(node->door->Pid()));
    }
    auto wallBefore = Clock::now();
    auto until = wallBefore + std::chrono::seconds(idleSeconds);
    while (Clock::now() < until) ReadAll(nodes, 250);
    double wall =
        std::chrono::duration<double>(Clock::now() - wallBefore).count();
    double meanPercent = 0, maxPercent = 0, maxHwm = 0, maxRss = 0;
    double scheduledMean = 0, scheduledMax = 0;
    int running = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      pid_t pid = nodes[i]->door->Pid();
      running += nodes[i]->door->Running() ? 1 : 0;
      double percent = 100 * (CpuSeconds(pid) - cpuBefore[i]) / wall;
      meanPercent += percent / static_cast<double>(count);
      maxPercent = std::max(maxPercent, percent);
      double scheduled =
          100 * (ScheduledSeconds(pid) - scheduledBefore[i]) / wall;
      scheduledMean += scheduled / static_cast<double>(count);
      scheduledMax = std::max(scheduledMax, scheduled);
      maxHwm = std::max(maxHwm, StatusKib(pid, "VmHWM"));
      maxRss = std::max(maxRss, StatusKib(pid, "VmRSS"));
    }
    state.SetIterationTime(wall);
    // The doors end at Enter.
    int clean = 0;
    for (auto& node : nodes) node->caller.Type("\r");
    for (auto& node : nodes) clean += node->door->Wait(30000) == 0 ? 1 : 0;
    state.counters["doors"] = count;
    state.counters["waited_s"] = wall;
    state.counters["cpu_pct_mean"] = meanPercent;
    state.counters["cpu_pct_max"] = maxPercent;
    if (scheduledBefore[0] >= 0) {
      state.counters["sched_pct_mean"] = scheduledMean;
      state.counters["sched_pct_max"] = scheduledMax;
    }
    state.counters["vmhwm_kib_max"] = maxHwm;
    state.counters["vmrss_kib_max"] = maxRss;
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
