// SPDX-License-Identifier: MIT
#include "bench_support.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

std::string ProcPath(pid_t pid, const std::string& file) {
  return "/proc/" + std::to_string(pid) + "/" + file;
}

// Reads until `want` bytes have come, for up to `ms`; false when they did
// not.
bool ReadExactly(int fd, std::size_t want, int ms) {
  auto until = Clock::now() + std::chrono::milliseconds(ms);
  char buffer[256];
  std::size_t got = 0;
  while (got < want) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    until - Clock::now())
                    .count();
    if (left <= 0) return false;
    pollfd polled{fd, POLLIN, 0};
    if (::poll(&polled, 1, static_cast<int>(left)) <= 0) continue;
    ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, want - got));
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads and drops what arrives until the line has been quiet for `ms`.
void Drain(int fd, int ms) {
  char buffer[4096];
  pollfd polled{fd, POLLIN, 0};
  while (::poll(&polled, 1, ms) > 0 && ::read(fd, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace

std::optional<double> CpuSeconds(pid_t pid) {
  std::ifstream stat(ProcPath(pid, "stat"));
  std::stringstream text;
  text << stat.rdbuf();
  std::string line = text.str();
  std::size_t name = line.rfind(')');
  if (name == std::string::npos || name + 2 > line.size()) return std::nullopt;
  std::istringstream fields(line.substr(name + 2));
  // Fields from the third on: state, ppid, ... utime is the 14th, stime
  // the 15th.
  std::string field;
  std::optional<long long> utime, stime;
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number == 14) utime = std::atoll(field.c_str());
    if (number == 15) stime = std::atoll(field.c_str());
  }
  if (!utime || !stime) return std::nullopt;
  return static_cast<double>(*utime + *stime) /
         static_cast<double>(::sysconf(_SC_CLK_TCK));
}

std::optional<double> ScheduledSeconds(pid_t pid) {
  std::ifstream schedstat(ProcPath(pid, "schedstat"));
  long long onCpu = 0;
  if (!(schedstat >> onCpu)) return std::nullopt;
  return static_cast<double>(onCpu) / 1e9;
}

std::optional<double> ProcKib(pid_t pid, const std::string& file,
                              const std::string& key) {
  std::ifstream status(ProcPath(pid, file));
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with(key + ":")) continue;
    std::istringstream value(line.substr(key.size() + 1));
    double kib = 0;
    if (value >> kib) return kib;
    return std::nullopt;
  }
  return std::nullopt;
}

Summary Summarise(const std::vector<std::optional<double>>& values) {
  Summary summary;
  double total = 0;
  for (const std::optional<double>& value : values) {
    if (!value) continue;
    total += *value;
    summary.max = summary.count == 0 ? *value : std::max(summary.max, *value);
    ++summary.count;
  }
  if (summary.count > 0) summary.mean = total / summary.count;
  return summary;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle]
                                : (values[middle - 1] + values[middle]) / 2;
}

void MakeRaw(const fakes::PtyPair& pty) {
  termios settings{};
  if (::tcgetattr(pty.Slave(), &settings) != 0) return;
  ::cfmakeraw(&settings);
  ::tcsetattr(pty.Slave(), TCSANOW, &settings);
}

double EchoRoundTripMs(const fakes::PtyPair& pty, int trips) {
  MakeRaw(pty);
  // What a program before left unread, on either side, must not pass for
  // an echo.
  ::tcflush(pty.Slave(), TCIOFLUSH);
  Drain(pty.Master(), 20);
  fakes::ScratchFolder folder;
  fakes::DoorLaunch launch;
  launch.program = "/bin/cat";
  launch.stdinFd = pty.Slave();
  launch.stdoutFd = pty.Slave();
  fakes::DoorProcess cat(folder.Path(), launch);
  // The first trip also waits for cat to start; it is not counted.
  std::vector<double> times;
  for (int trip = 0; trip <= trips; ++trip) {
    auto start = Clock::now();
    if (::write(pty.Master(), "\r", 1) != 1 ||
        !ReadExactly(pty.Master(), 1, 5000))
      break;
    if (trip > 0)
      times.push_back(
          std::chrono::duration<double, std::milli>(Clock::now() - start)
              .count());
  }
  // Ctrl-D is only a byte in raw mode: cat ends when it is killed.
  return Median(times);
}

}  // namespace bench
