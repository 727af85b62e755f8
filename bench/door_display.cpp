// Throughput of the built door showing a denied caller a 1 MiB ANSI screen
// file (DisplayTextFile), set beside a plain copy of the same bytes through
// the same kind of socketpair. The caller is a telnet peer on descriptor 3
// (TARVEL_COM1=fd:3) that answers the ANSI request and presses Enter at
// each page's prompt at once; the clock runs from the clear screen that
// opens the display to the file's last line, as the caller receives them.
// Two screen files: ANSI art without cursor movement (paged, 21 lines to a
// page) and the same art with a cursor save, which the door sends whole.
// Each is shown with the BBS's local display on (DOOR.SYS line 6 "Y": every
// byte also goes through the local screen's ANSI driver) and off ("N": the
// door keeps no local copy), so the figures show where the cost lies.
// The goal is at least half the plain copy's rate.
//
//   zembrol_bench --benchmark_filter=Display
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "run_door.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMiB = 1024 * 1024;
const std::string kClear = "\x1b[2J";
const std::string kLastLine = "== the end of the screen ==";

// ANSI art as a BBS screen holds it: colour sequences, box drawing, shades
// and now and then a 0xFF, in lines of 47 bytes; 1 MiB with the last line.
std::string AnsiArt(bool cursorSave) {
  const std::string piece =
      "\x1b[1;33;44m\xc9\xcd\xcd\xcd\xbb\x1b[0m \xb0\xb1\xb2\xdb Hello \xff"
      "\x1b[0;37;40m caller!\r\n";
  std::string art = cursorSave ? "\x1b[s\r\n" : "";
  while (art.size() + piece.size() + kLastLine.size() + 2 < kMiB) art += piece;
  art += std::string(kMiB - art.size() - kLastLine.size() - 2, '\xb1');
  art += kLastLine + "\r\n";
  return art;
}

// The caller's side: reads everything, answers the ANSI request and every
// page prompt at once, and notes when the display began and ended.
struct ScreenTimes {
  Clock::time_point start, end;
  bool complete = false;
  std::size_t wireBytes = 0;  // between start and end, as sent
};

void Put(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (put <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

ScreenTimes ReadScreen(int fd, bool telnet, int timeoutMs) {
  const std::string prompt = ") to Exit";
  const std::string enter = telnet ? std::string("\r\0", 2) : "\r";
  ScreenTimes times;
  std::string wire;
  bool started = false;
  std::size_t nextPrompt = 0;  // where the search for the next prompt goes on
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  char buffer[65536];
  while (Clock::now() < deadline) {
    pollfd polled{fd, POLLIN, 0};
    if (::poll(&polled, 1, 100) <= 0) continue;
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    auto now = Clock::now();
    // Markers are searched from a little before the fresh bytes on.
    std::size_t from = wire.size() > 64 ? wire.size() - 64 : 0;
    wire.append(buffer, static_cast<std::size_t>(got));
    if (!started) {
      if (wire.find("\x1b[6n", from) != std::string::npos) {
        std::string reply = "\x1b[24;80R";
        if (telnet) reply = "\xff\xfd\x01\xff\xfd\x03" + reply;
        Put(fd, reply);
      }
      std::size_t clear = wire.find(kClear, from);
      if (clear == std::string::npos) continue;
      started = true;
      times.start = now;
      wire.erase(0, clear);  // only the display from here on
      from = 0;
    }
    for (std::size_t at = wire.find(prompt, nextPrompt);
         at != std::string::npos; at = wire.find(prompt, nextPrompt)) {
      Put(fd, enter);
      nextPrompt = at + prompt.size();
    }
    if (wire.find(kLastLine, from) != std::string::npos) {
      times.end = now;
      times.complete = true;
      times.wireBytes = wire.size();
      Put(fd, enter);  // the closing prompt's Enter ends the door
      break;
    }
  }
  return times;
}

void SetRate(benchmark::State& state, double seconds) {
  state.SetIterationTime(seconds);
  state.counters["MiB_per_s"] = benchmark::Counter(static_cast<double>(kMiB) /
                                                   (1024.0 * 1024.0) / seconds);
}

// The same bytes through a socketpair: a writer in 64 KiB writes, the same
// reader on the far side.
void DisplayPlainCopy(benchmark::State& state) {
  std::string art = AnsiArt(false);
  for (auto _ : state) {
    int ends[2];
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
    std::thread writer([&] {
      std::string wire = kClear + art;
      std::string_view left = wire;
      while (!left.empty()) {
        ssize_t put = ::write(ends[1], left.data(),
                              std::min<std::size_t>(left.size(), 65536));
        if (put <= 0) break;
        left.remove_prefix(static_cast<std::size_t>(put));
      }
    });
    ScreenTimes times = ReadScreen(ends[0], false, 30000);
    writer.join();
    ::close(ends[0]);
    ::close(ends[1]);
    if (!times.complete) {
      state.SkipWithError("the copy did not arrive");
      return;
    }
    SetRate(state,
            std::chrono::duration<double>(times.end - times.start).count());
    state.counters["wire_bytes"] = static_cast<double>(times.wireBytes);
  }
}
BENCHMARK(DisplayPlainCopy)->UseManualTime()->Unit(benchmark::kMillisecond);

// The bench's DOOR.SYS, its line 6 (the BBS's local display) Y or N.
std::string DoorSys(bool localDisplay) {
  std::string bytes = fakes::DoorSysFor("COM1:", "JANE CALLER", 10, 50);
  std::size_t line6 = 0;
  for (int line = 1; line < 6; ++line) line6 = bytes.find("\r\n", line6) + 2;
  bytes.replace(line6, bytes.find("\r\n", line6) - line6,
                localDisplay ? "Y" : "N");
  return bytes;
}

void DisplayByDoor(benchmark::State& state) {
  const bool whole = state.range(0) == 1;
  const bool localDisplay = state.range(1) == 1;
  std::string art = AnsiArt(whole);
  for (auto _ : state) {
    fakes::ScratchFolder folder;
    folder.Write("DOOR.SYS", DoorSys(localDisplay));
    folder.Write("ZEMBROL.CFG",
                 "DOOR.SYS\r\nBench BBS\r\nJoe\r\nSysop\r\n0\r\nN\r\n1\r\n"
                 "VIP\r\nFRIEND\r\nCOSYSOP\r\n");
    folder.Write("ZEMBROL.ANS", art);
    int ends[2];
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
    fakes::DoorLaunch launch;
    launch.arguments = {"ZEMBROL.CFG"};
    launch.environment["TARVEL_COM1"] = "fd:3";
    launch.descriptors.emplace_back(ends[1], 3);
    fakes::DoorProcess door(folder.Path(), launch);
    ::close(ends[1]);
    ScreenTimes times = ReadScreen(ends[0], true, 60000);
    int exitCode = door.Wait(30000);
    ::close(ends[0]);
    if (!times.complete || exitCode != 0) {
      state.SkipWithError("the door did not show the whole screen");
      return;
    }
    SetRate(state,
            std::chrono::duration<double>(times.end - times.start).count());
    state.counters["wire_bytes"] = static_cast<double>(times.wireBytes);
  }
}
BENCHMARK(DisplayByDoor)
    ->ArgNames({"whole", "local"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
