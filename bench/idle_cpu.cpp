// SPDX-License-Identifier: MIT
// The CPU time a door uses while it waits at a prompt, as a fraction of the
// wall time. A real run of the built zembrol: a remote DOOR.SYS caller over
// the ratio limit on a pty as the link, the bench holding the far side as
// the caller's terminal. The terminal answers the ANSI request, the denial
// screen is shown, and then nobody types while the door waits at its
// "Press (ENTER)" prompt; the door's CPU time over that wait is read from
// /proc. The goal is under 0.5 % of the wall time. The second run gives
// the door a sysop's terminal too (a second pty, read and thrown away), so
// the painting of the local screen is counted as well.
//
//   zembrol_bench --benchmark_filter=IdleAtPrompt
//   ZEMBROL_IDLE_SECONDS=10 zembrol_bench ...   (a shorter wait)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "run_door.h"

namespace {

using Clock = std::chrono::steady_clock;

// A caller with 2400 kilobytes down and 250 up (a ratio of 9.6) on COM1.
std::string DoorSys() {
  std::vector<std::string> lines(52, "");
  lines[0] = "COM1:";
  lines[1] = "38400";
  lines[2] = "8";
  lines[3] = "1";
  lines[5] = "Y";
  lines[9] = "JOHN DOE";
  lines[18] = "60";
  lines[19] = "GR";
  lines[20] = "24";
  lines[43] = "09:50";
  lines[47] = "250";
  lines[48] = "2400";
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

std::string DenialScreen() {
  std::string bytes;
  for (int row = 1; row <= 20; ++row)
    bytes += "\x1b[1;3" + std::to_string(row % 8) + "mRow " +
             std::to_string(row) + " of the denial screen\r\n";
  return bytes;
}

// A process's CPU time at one moment, from both of its sources.
struct CpuReading {
  std::optional<double> scheduled = std::nullopt;  // schedstat, nanoseconds
  std::optional<double> ticks = std::nullopt;      // utime + stime
};

CpuReading ReadCpu(pid_t pid) {
  return {bench::ScheduledSeconds(pid), bench::CpuSeconds(pid)};
}

// The CPU seconds between two readings: the scheduler's count when both
// have it, else the clock ticks; no value when neither source was read
// twice.
std::optional<double> CpuBetween(const CpuReading& before,
                                 const CpuReading& after) {
  if (before.scheduled && after.scheduled)
    return *after.scheduled - *before.scheduled;
  if (before.ticks && after.ticks) return *after.ticks - *before.ticks;
  return std::nullopt;
}

// Reads what the door sends for up to `ms`, answering its cursor-position
// request as a terminal does; true once `want` has arrived.
bool Converse(int master, std::string& received, const std::string& want,
              int ms) {
  auto until = Clock::now() + std::chrono::milliseconds(ms);
  std::size_t answered = 0;
  for (;;) {
    if (!want.empty() && received.find(want) != std::string::npos) return true;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    until - Clock::now())
                    .count();
    if (left <= 0) return false;
    pollfd polled{master, POLLIN, 0};
    if (::poll(&polled, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[4096];
    ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got <= 0) return false;
    received.append(buffer, static_cast<std::size_t>(got));
    std::size_t request = received.find("\x1b[6n", answered);
    if (request != std::string::npos) {
      ssize_t written = ::write(master, "\x1b[24;80R", 8);
      (void)written;
      answered = request + 4;
    }
  }
}

// Reads and drops what arrives on the sysop's terminal, without waiting.
void Drain(int fd) {
  if (fd < 0) return;
  char buffer[4096];
  pollfd polled{fd, POLLIN, 0};
  while (::poll(&polled, 1, 0) > 0 && ::read(fd, buffer, sizeof buffer) > 0) {
  }
}

void IdleAtPrompt(benchmark::State& state) {
  const bool sysopTerminal = state.range(0) == 1;
  int idleSeconds = 30;
  if (const char* seconds = std::getenv("ZEMBROL_IDLE_SECONDS"))
    idleSeconds = std::max(1, std::atoi(seconds));
  for (auto _ : state) {
    fakes::ScratchFolder folder;
    folder.Write("DOOR.SYS", DoorSys());
    folder.Write("ZEMBROL.CFG",
                 "DOOR.SYS\r\nBench BBS\r\nJoe\r\nSysop\r\n5\r\nN\r\n1\r\n"
                 "VIP\r\nFRIEND\r\nCOSYSOP\r\n");
    folder.Write("ZEMBROL.ANS", DenialScreen());

    int master = -1, slave = -1;
    char slaveName[256];
    if (::openpty(&master, &slave, slaveName, nullptr, nullptr) != 0) {
      state.SkipWithError("no pseudo-terminal");
      return;
    }
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);

    int consoleMaster = -1, consoleSlave = -1;
    char consoleName[256] = "none";
    if (sysopTerminal) {
      winsize size{};
      size.ws_row = 25;
      size.ws_col = 80;
      if (::openpty(&consoleMaster, &consoleSlave, consoleName, nullptr,
                    &size) != 0) {
        state.SkipWithError("no pseudo-terminal for the sysop");
        return;
      }
      ::fcntl(consoleMaster, F_SETFD, FD_CLOEXEC);
      ::fcntl(consoleSlave, F_SETFD, FD_CLOEXEC);
    }
    std::vector<std::string> environment{
        std::string("TARVEL_CONSOLE=") + consoleName,
        std::string("TARVEL_COM1=") + slaveName, "TERM=xterm"};
    if (const char* path = std::getenv("PATH"))
      environment.push_back(std::string("PATH=") + path);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string binary = fakes::ZembrolBinary();
    std::string config = "ZEMBROL.CFG";
    char* argv[] = {binary.data(), config.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.Path().c_str());
    pid_t pid = -1;
    int spawned =
        posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      state.SkipWithError("zembrol could not be started");
      return;
    }

    std::string received;
    bool prompted = false;
    for (int tries = 0; tries < 100 && !prompted; ++tries) {
      prompted = Converse(master, received, "Press (", 100);
      Drain(consoleMaster);
    }
    if (!prompted) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      state.SkipWithError("the door never reached its prompt");
      return;
    }
    // The door now waits for Enter; nobody types.
    CpuReading cpuBefore = ReadCpu(pid);
    auto wallBefore = Clock::now();
    auto idleUntil = wallBefore + std::chrono::seconds(idleSeconds);
    while (Clock::now() < idleUntil) {
      Converse(master, received, "", 250);
      Drain(consoleMaster);
    }
    std::optional<double> idleCpu = CpuBetween(cpuBefore, ReadCpu(pid));
    double wall =
        std::chrono::duration<double>(Clock::now() - wallBefore).count();
    state.SetIterationTime(wall);

    // Enter ends the door; its whole run's CPU time comes with its status.
    ssize_t written = ::write(master, "\r", 1);
    (void)written;
    int status = 0;
    rusage usage{};
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
      if (Clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ::wait4(pid, &status, 0, &usage);
        break;
      }
      std::string rest;
      Converse(master, rest, "", 50);
      Drain(consoleMaster);
    }
    ::close(master);
    ::close(slave);
    if (sysopTerminal) {
      ::close(consoleMaster);
      ::close(consoleSlave);
    }

    if (!idleCpu) {
      state.SkipWithError("the door's CPU time could not be read");
      return;
    }
    state.counters["idle_wall_s"] = wall;
    state.counters["idle_cpu_ms"] = *idleCpu * 1000;
    state.counters["idle_cpu_percent"] = 100 * *idleCpu / wall;
    state.counters["run_cpu_ms"] =
        (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
        (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    state.counters["exit_code"] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
}
BENCHMARK(IdleAtPrompt)
    ->ArgName("sysop_terminal")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
