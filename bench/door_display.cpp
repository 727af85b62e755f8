// SPDX-License-Identifier: MIT
// Throughput of the built door showing a denied caller a 1 MiB ANSI screen
// file (DisplayTextFile), set beside `cat` of the same bytes through the
// same pty. The door runs as a BBS runs it on a pty (/FD, the slave as its
// standard input and output); the bench holds the master as the caller's
// terminal and answers the ANSI request. The clock runs from the clear
// screen that opens the display to the file's last line as the caller
// receives them; `cat` is timed the same way, from a clear screen written
// first to the last line.
//
// Two screen files: ANSI art without cursor movement (paged, 21 lines to a
// page) and the same art with a cursor save, which the door sends whole. A
// paged display waits for the caller's Enter at every page: answered at
// each prompt as it arrives, every page costs a round trip through the pty
// (the prompt out, the Enter back) that `cat` never makes. With the
// caller's round trips taken out, the caller has typed its Enters ahead as
// the display began, so each prompt finds its Enter waiting: the door does
// all the same work (every page, prompt, Enter and cleared screen) and only
// the waits for the caller are gone. Each file is shown with the BBS's
// local display on (DOOR.SYS line 6 "Y": every byte also goes through the
// local screen's ANSI driver, the usual case) and off ("N"), and with the
// local display on and a sysop's terminal open (TARVEL_CONSOLE names a pty
// of 80 x 25 that the bench reads as a terminal emulator would), where the
// local screen is also painted at each wait. Goals: the paged display with
// the round trips taken out at least 0.8 of `cat`, with a sysop's terminal
// at least 0.9; the whole file as fast as `cat`, with a sysop's terminal at
// least 0.9. The door's own CPU time (user and system, from wait4) of the
// paged display answered at each prompt with a sysop's terminal is set
// beside the same with the local display off: at most twice that.
//
// Every display is shown 31 times, each time just after `cat` of its file,
// and all the displays take turns, so that a busy moment of the machine
// (shared with other work) weighs on all of them. The rates are the
// medians of the runs; a share of `cat` is the median of the pairs.
//
//   zembrol_bench --benchmark_filter=Display
//   ZEMBROL_DISPLAY_RUNS=51 zembrol_bench ...   (runs of each; default 31)
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "run_door.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMiB = 1024 * 1024;
const std::string kClear = "\x1b[2J";
const std::string kLastLine = "== the end of the screen ==";

// ANSI art as a BBS screen holds it: lines of 80 columns in ten stretches
// of colour (each its own foreground and background), box drawing and
// shades; 1 MiB with the last line.
std::string AnsiArt(bool cursorSave) {
  const std::string glyphs = "\xc9\xcd\xbb\xb0\xb1\xb2\xdb\xba";
  std::string line;
  for (int stretch = 0; stretch < 10; ++stretch)
    line += "\x1b[0;1;3" + std::to_string(stretch % 8) + ";4" +
            std::to_string((stretch + 3) % 8) + "m" + glyphs;
  line += "\x1b[0m\r\n";
  std::string art = cursorSave ? "\x1b[s\r\n" : "";
  while (art.size() + line.size() + kLastLine.size() + 2 < kMiB) art += line;
  art += std::string(kMiB - art.size() - kLastLine.size() - 2, '\xb1');
  art += kLastLine + "\r\n";
  return art;
}

// The caller's side: reads everything, answers the ANSI request and every
// page prompt at once, and notes when the display began and ended.
struct ScreenTimes {
  double seconds = 0;
  bool complete = false;
  int prompts = 0;
};

void Put(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

// `enters`: typed ahead as the display begins; prompts beyond them are
// answered as they arrive.
ScreenTimes ReadScreen(int fd, int enters, int timeoutMs) {
  const std::string prompt = ") to Exit";
  ScreenTimes times;
  std::string wire;
  bool started = false;
  bool answered = false;  // the ANSI request is answered once
  Clock::time_point start;
  std::size_t nextPrompt = 0;  // where the search for the next prompt goes on
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::vector<char> buffer(65536);
  while (Clock::now() < deadline) {
    pollfd polled{fd, POLLIN, 0};
    if (::poll(&polled, 1, 100) <= 0) continue;
    ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got <= 0) break;
    auto now = Clock::now();
    // Markers are searched from a little before the fresh bytes on.
    std::size_t from = wire.size() > 64 ? wire.size() - 64 : 0;
    wire.append(buffer.data(), static_cast<std::size_t>(got));
    if (!started) {
      if (!answered && wire.find("\x1b[6n", from) != std::string::npos) {
        Put(fd, "\x1b[24;80R");
        answered = true;
      }
      std::size_t clear = wire.find(kClear, from);
      if (clear == std::string::npos) continue;
      started = true;
      start = now;
      wire.erase(0, clear);  // only the display from here on
      from = 0;
      Put(fd, std::string(static_cast<std::size_t>(enters), '\r'));
    }
    for (std::size_t at = wire.find(prompt, nextPrompt);
         at != std::string::npos; at = wire.find(prompt, nextPrompt)) {
      if (++times.prompts > enters) Put(fd, "\r");
      nextPrompt = at + prompt.size();
    }
    if (wire.find(kLastLine, from) != std::string::npos) {
      times.seconds = std::chrono::duration<double>(now - start).count();
      times.complete = true;
      // The closing prompt's Enter ends the door.
      if (times.prompts >= enters) Put(fd, "\r");
      break;
    }
  }
  return times;
}

// The bench's DOOR.SYS, its line 6 (the BBS's local display) Y or N.
std::string DoorSys(bool localDisplay) {
  std::string bytes = fakes::DoorSysFor("COM1:", "JANE CALLER", 10, 50);
  std::size_t line6 = 0;
  for (int line = 1; line < 6; ++line) line6 = bytes.find("\r\n", line6) + 2;
  bytes.replace(line6, bytes.find("\r\n", line6) - line6,
                localDisplay ? "Y" : "N");
  return bytes;
}

// The sysop's terminal: a pty of 80 x 25 whose far side is read all along,
// as a terminal emulator reads it, so that the door's painter never waits
// on a full pty.
class SysopTerminal {
 public:
  SysopTerminal() {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ::ioctl(pty_.Slave(), TIOCSWINSZ, &size);
    reader_ = std::jthread([fd = pty_.Master()](std::stop_token stop) {
      std::vector<char> buffer(65536);
      while (!stop.stop_requested()) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 50) > 0 && (ready.revents & POLLIN) &&
            ::read(fd, buffer.data(), buffer.size()) < 0)
          return;
      }
    });
  }
  const std::string& Name() const { return pty_.SlaveName(); }

 private:
  fakes::PtyPair pty_;
  std::jthread reader_;  // stopped and joined before the pty closes
};

// `cat` of a clear screen and the file onto the pty's slave.
ScreenTimes ShowByCat(const fakes::PtyPair& pty, const std::string& art) {
  fakes::ScratchFolder folder;
  folder.Write("CLEAR", kClear + "\x1b[H");
  folder.Write("ZEMBROL.ANS", art);
  fakes::DoorLaunch launch;
  launch.program = "/bin/cat";
  launch.arguments = {"CLEAR", "ZEMBROL.ANS"};
  launch.stdoutFd = pty.Slave();
  fakes::DoorProcess cat(folder.Path(), launch);
  ScreenTimes times = ReadScreen(pty.Master(), 0, 30000);
  if (cat.WaitPromptly(10000) != 0) times.complete = false;
  return times;
}

// `sysop`: the sysop's terminal, or nullptr for none.
ScreenTimes ShowByDoor(const fakes::PtyPair& pty, const std::string& art,
                       bool localDisplay, int enters,
                       const SysopTerminal* sysop, double& cpuSeconds) {
  fakes::ScratchFolder folder;
  folder.Write("DOOR.SYS", DoorSys(localDisplay));
  folder.Write("ZEMBROL.CFG",
               "DOOR.SYS\r\nBench BBS\r\nJoe\r\nSysop\r\n0\r\nN\r\n1\r\n"
               "VIP\r\nFRIEND\r\nCOSYSOP\r\n");
  folder.Write("ZEMBROL.ANS", art);
  fakes::DoorLaunch launch;
  launch.arguments = {"ZEMBROL.CFG", "/FD"};
  launch.stdinFd = pty.Slave();
  launch.stdoutFd = pty.Slave();
  if (sysop != nullptr)
    launch.environment = {{"TARVEL_CONSOLE", sysop->Name()}, {"TERM", "xterm"}};
  fakes::DoorProcess door(folder.Path(), launch);
  ScreenTimes times = ReadScreen(pty.Master(), enters, 60000);
  if (door.WaitPromptly(30000) != 0) times.complete = false;
  cpuSeconds = door.CpuSeconds();
  return times;
}

double Rate(double seconds) {
  return seconds > 0 ? static_cast<double>(kMiB) / (1024.0 * 1024.0) / seconds
                     : 0;
}

// The Enters a paged display of `art` asks for: one a page and one at the
// end.
int EntersFor(const std::string& art) {
  std::size_t lines = 0;
  for (std::size_t at = art.find("\r\n"); at != std::string::npos;
       at = art.find("\r\n", at + 2))
    ++lines;
  return static_cast<int>(lines / 21) + 1;
}

// The displays measured, each beside a `cat` shown just before it.
struct Variant {
  const char* name;  // the counters' prefix
  bool whole;        // the file with a cursor save, sent whole
  bool localDisplay;
  bool typedAhead;
  bool sysopTerminal;
};
constexpr Variant kVariants[] = {
    {"paged", false, true, true, false},
    {"asked", false, true, false, false},
    {"whole", true, true, false, false},
    {"paged_dark", false, false, true, false},
    {"whole_dark", true, false, false, false},
    {"paged_sysop", false, true, true, true},
    {"whole_sysop", true, true, false, true},
    {"asked_sysop", false, true, false, true},
    {"asked_dark", false, false, false, false},
};

// Every display in turn, each after a `cat` of its file, run after run, so
// that all of them see the machine alike.
void DisplayOnPty(benchmark::State& state) {
  int runs = 31;
  if (const char* count = std::getenv("ZEMBROL_DISPLAY_RUNS"))
    runs = std::max(1, std::atoi(count));
  const std::string paged = AnsiArt(false), whole = AnsiArt(true);
  const int enters = EntersFor(paged);
  for (auto _ : state) {
    fakes::PtyPair pty;
    bench::MakeRaw(pty);
    SysopTerminal sysop;
    struct Times {
      std::vector<double> cat, door, shares, cpu;
      int prompts = 0;
    };
    std::vector<Times> times(std::size(kVariants));
    for (int run = 0; run < runs; ++run) {
      for (std::size_t v = 0; v < std::size(kVariants); ++v) {
        const Variant& variant = kVariants[v];
        const std::string& art = variant.whole ? whole : paged;
        ScreenTimes byCat = ShowByCat(pty, art);
        double cpu = 0;
        ScreenTimes byDoor = ShowByDoor(
            pty, art, variant.localDisplay, variant.typedAhead ? enters : 0,
            variant.sysopTerminal ? &sysop : nullptr, cpu);
        if (!byCat.complete || !byDoor.complete) {
          state.SkipWithError("a display did not arrive whole");
          return;
        }
        times[v].cat.push_back(byCat.seconds);
        times[v].door.push_back(byDoor.seconds);
        times[v].shares.push_back(byCat.seconds / byDoor.seconds);
        times[v].cpu.push_back(cpu);
        times[v].prompts = byDoor.prompts;
      }
    }
    std::vector<double> allCat;
    for (std::size_t v = 0; v < std::size(kVariants); ++v) {
      const std::string name = kVariants[v].name;
      state.counters[name + "_MiB_per_s"] = Rate(bench::Median(times[v].door));
      state.counters[name + "_of_cat"] = bench::Median(times[v].shares);
      state.counters[name + "_prompts"] = times[v].prompts;
      state.counters[name + "_cpu_ms"] = bench::Median(times[v].cpu) * 1000;
      allCat.insert(allCat.end(), times[v].cat.begin(), times[v].cat.end());
    }
    state.counters["cat_MiB_per_s"] = Rate(bench::Median(allCat));
    state.SetIterationTime(bench::Median(times[0].door));
  }
}
BENCHMARK(DisplayOnPty)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
