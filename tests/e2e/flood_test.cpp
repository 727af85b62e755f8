// SPDX-License-Identifier: MIT
// A caller who floods the built door: bytes as fast as the link takes them,
// from the ANSI request on or into the character-set probe, on the caller's
// own telnet socket (fd:<k>, the client negotiating first) and on a pty
// (/FD). The door's waits end at their deadlines while the flood goes on,
// its memory stays bounded (measured: the peak resident memory of the whole
// run), the drop file is written back, and a hang-up or SIGTERM in the
// middle of a flood ends the door in order at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "links.h"
#include "run_door.h"
#include "tarvel/line_file.h"

namespace {

using fakes::DoorLaunch;
using fakes::DoorProcess;
using fakes::kCursorRequest;
using fakes::Link;
using fakes::MakeLink;
using fakes::ScratchFolder;

// The door's whole run under a flood, its two 2-second waits included,
// with room for a slow machine; before the bound, the ANSI detection alone
// lasted as long as the flood.
constexpr int kRunMs = 10000;
// The flood stops here at the latest.
constexpr int kFloodMs = 20000;
// The most a flooded door may hold resident at its peak. A door waiting at
// a prompt holds 1.7 MiB; the caller's bytes add at most a few KiB.
constexpr long kPeakLimitKib = 8 * 1024;
// A hang-up or SIGTERM ends the door within this.
constexpr int kEndMs = 1000;

const std::string kTelnetAgrees = "\xff\xfd\x01\xff\xfd\x03";

// A cursor reply that never ends: digit after digit, and now and then the
// start of another reply. Taken at a prompt, a digit is a key.
std::string EndlessReply() {
  std::string chunk;
  while (chunk.size() < 64 * 1024) chunk += "\x1b[1234567890123456789012";
  return chunk;
}

// Bytes that no prompt takes as a key: a control character the input
// refuses.
std::string Noise() { return std::string(64 * 1024, '\x01'); }

// The caller's side: reads what the door sends and, once started, writes
// `flood` as fast as the link takes it, on a thread of its own.
class Flooder {
 public:
  explicit Flooder(int fd) : fd_(fd) {
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  }
  ~Flooder() { Stop(); }

  // Reads until the door has sent `want`; answers whether it came.
  bool WaitFor(const std::string& want, int ms) {
    auto until = Now() + std::chrono::milliseconds(ms);
    while (seen_.find(want) == std::string::npos) {
      if (Now() >= until || ended_) return false;
      pollfd polled{fd_, POLLIN, 0};
      ::poll(&polled, 1, 50);
      ReadWaiting();
    }
    return true;
  }
  // A few bytes, before the flood starts.
  void Send(const std::string& bytes) {
    fakes::Caller(fd_, false).SendRaw(bytes);
  }
  void Start(std::string flood) {
    thread_ = std::thread([this, flood = std::move(flood)] {
      auto until = Now() + std::chrono::milliseconds(kFloodMs);
      std::size_t at = 0;
      while (!stop_ && !ended_ && Now() < until) {
        pollfd polled{fd_, POLLIN | POLLOUT, 0};
        if (::poll(&polled, 1, 50) <= 0) continue;
        if (polled.revents & POLLIN) ReadWaiting();
        if (polled.revents & (POLLHUP | POLLERR)) break;
        if ((polled.revents & POLLOUT) == 0) continue;
        ssize_t put = ::write(fd_, flood.data() + at, flood.size() - at);
        if (put < 0 && errno != EAGAIN && errno != EINTR) break;
        if (put > 0) {
          sent_ += static_cast<std::size_t>(put);
          at = (at + static_cast<std::size_t>(put)) % flood.size();
        }
      }
    });
  }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  std::size_t Sent() const { return sent_; }

 private:
  static std::chrono::steady_clock::time_point Now() {
    return std::chrono::steady_clock::now();
  }
  void ReadWaiting() {
    char buffer[65536];
    for (;;) {
      ssize_t got = ::read(fd_, buffer, sizeof buffer);
      if (got > 0) {
        // Only the start of what the door sent is looked at.
        if (seen_.size() < 1024 * 1024)
          seen_.append(buffer, static_cast<std::size_t>(got));
        continue;
      }
      if (got == 0 || (errno != EAGAIN && errno != EINTR)) ended_ = true;
      return;
    }
  }

  int fd_;
  std::string seen_;
  std::atomic<bool> stop_ = false;
  std::atomic<bool> ended_ = false;
  std::atomic<std::size_t> sent_ = 0;
  std::thread thread_;
};

// The peak resident memory of a running process (VmHWM), in KiB; 0 when
// it cannot be read (the process has ended).
long VmHwmKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6);
  return 0;
}

// Follows a process's VmHWM on a thread of its own until it ends; the last
// reading is the peak as far as the process had come.
class PeakWatch {
 public:
  explicit PeakWatch(pid_t pid)
      : thread_([this, pid] {
          while (!stop_) {
            long kib = VmHwmKib(pid);
            if (kib == 0) break;
            peak_ = std::max<long>(peak_, kib);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
        }) {}
  ~PeakWatch() {
    stop_ = true;
    thread_.join();
  }
  long PeakKib() const { return peak_; }

 private:
  std::atomic<bool> stop_ = false;
  std::atomic<long> peak_ = 0;
  std::thread thread_;
};

// A denied caller with a one-line screen; the link is one of links.h.
class FloodRun {
 public:
  explicit FloodRun(const std::string& kind, bool learnCharset = false)
      : link_(MakeLink(kind)) {
    folder.Write("DOOR.SYS", fakes::DoorSysFor("COM1:", "JANE CALLER", 10, 50));
    folder.Write("ZEMBROL.CFG", fakes::DoorConfig("DOOR.SYS", "0"));
    folder.Write("ZEMBROL.ANS", "\x1b[1;31mYou download too much.\r\n");
    dropFileInode = fakes::InodeOf(folder.Path() / "DOOR.SYS");
    DoorLaunch launch;
    launch.arguments = {"ZEMBROL.CFG"};
    if (learnCharset) launch.environment["TARVEL_CHARSET"] = "auto";
    link_->Prepare(launch);
    door = std::make_unique<DoorProcess>(folder.Path(), launch);
    if (door->Started()) peak = std::make_unique<PeakWatch>(door->Pid());
    started = door->Started() && link_->Connect();
    if (started) caller = std::make_unique<Flooder>(link_->CallerFd());
    // The caller's own telnet client negotiates first, so the door speaks
    // telnet and decodes the flood.
    if (started && link_->Telnet()) caller->Send(kTelnetAgrees);
  }

  // The drop file written back whole, by rename.
  void ExpectWrittenBack() {
    EXPECT_NE(fakes::InodeOf(folder.Path() / "DOOR.SYS"), dropFileInode)
        << "DOOR.SYS not written back";
    std::vector<std::string> lines =
        tarvel::SplitLines(folder.Read("DOOR.SYS"));
    ASSERT_EQ(lines.size(), 52u);
    EXPECT_EQ(lines[9], "JANE CALLER");
  }

  // Once the door has ended.
  void ExpectBoundedMemory() {
    long kib = peak->PeakKib();
    std::printf("peak resident memory %ld KiB, %zu bytes of flood\n", kib,
                caller->Sent());
    // A sanitizer's shadow memory and quarantine are not the door's.
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_GT(kib, 0);
    EXPECT_LT(kib, kPeakLimitKib)
        << "peak resident memory " << kib << " KiB after " << caller->Sent()
        << " bytes of flood";
#endif
  }

  ScratchFolder folder;
  std::unique_ptr<Link> link_;
  std::unique_ptr<DoorProcess> door;
  std::unique_ptr<Flooder> caller;
  std::unique_ptr<PeakWatch> peak;
  bool started = false;
  ino_t dropFileInode = 0;
};

class Flood : public ::testing::TestWithParam<std::string> {};

// A flood that never ends, of a reply that never ends: from the ANSI
// request on, or into the character-set probe after the terminal answered
// the request. The two-second waits end while it goes on, the digits then
// answer the prompts, and the door goes back to the BBS.
TEST_P(Flood, TheWaitsEndAndMemoryStaysBounded) {
  for (bool probe : {false, true}) {
    FloodRun run(GetParam(), probe);
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(run.caller->WaitFor(kCursorRequest, kRunMs));
    if (probe) {
      run.caller->Send("\x1b[5;1R");
      // The probe: a character and a second request.
      ASSERT_TRUE(run.caller->WaitFor("\xc2\xa3" + kCursorRequest, kRunMs));
    }
    run.caller->Start(EndlessReply());
    EXPECT_TRUE(run.door->EndsWithin(kRunMs))
        << (probe ? "probe" : "request") << ": the door outwaited its waits";
    run.caller->Stop();
    EXPECT_EQ(run.door->Wait(1000), 0);
    run.ExpectWrittenBack();
    run.ExpectBoundedMemory();
  }
}

// At the closing prompt the caller floods with bytes that are no keys, then
// hangs up, or the BBS sends SIGTERM: the door ends in order at once.
TEST_P(Flood, HangUpOrSigtermInTheMiddleOfAFloodEndsTheDoorAtOnce) {
  for (bool hangUp : {true, false}) {
    FloodRun run(GetParam());
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(run.caller->WaitFor(kCursorRequest, kRunMs));
    run.caller->Send("\x1b[5;1R");
    ASSERT_TRUE(run.caller->WaitFor("to Continue", kRunMs));
    run.caller->Start(Noise());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(run.door->Running()) << "the noise ended the prompt";
    if (hangUp) {
      run.caller->Stop();
      run.link_->HangUp();
    } else {
      run.door->Signal(SIGTERM);
    }
    EXPECT_TRUE(run.door->EndsWithin(kEndMs))
        << (hangUp ? "hang-up" : "SIGTERM") << ": the door still ran";
    run.caller->Stop();
    EXPECT_EQ(run.door->Wait(1000), 0);
    run.ExpectWrittenBack();
    run.ExpectBoundedMemory();
  }
}

INSTANTIATE_TEST_SUITE_P(Links, Flood,
                         ::testing::Values("InheritedSocket", "StdioPty"),
                         [](const auto& info) { return info.param; });

}  // namespace
