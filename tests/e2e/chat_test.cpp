// SPDX-License-Identifier: MIT
// The sysop breaks into a denied caller's prompt with a chat, on the built
// door: the sysop's terminal is a pty that the door paints through ncurses
// (TARVEL_CONSOLE names it), the caller is a terminal on a second pty that
// stands in for the serial device. Both sides type, the sysop's Esc ends
// the chat, and Enter brings back the caller's screen as it was.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "dosio/cons.h"
#include "dosio/video.h"
#include "run_door.h"

namespace {

using fakes::DoorLaunch;
using fakes::DoorProcess;
using fakes::PtyPair;
using fakes::ScratchFolder;

constexpr int kDoorMs = 15000;
const std::string kF10 = "\x1b[21~";  // xterm's F10

// Rows 1 to 23 of the caller's terminal after these bytes, as the caller
// sees them (a cell holding the character 0 shows as a blank).
std::string CallerRows(const std::string& bytes) {
  dosio::VideoMemory screen;
  dosio::ConsDevice(screen).Write(bytes);
  std::string rows;
  for (int row = 1; row <= 23; ++row) {
    for (int column = 1; column <= dosio::kScreenColumns; ++column) {
      char c = static_cast<char>(screen.At(row, column).character);
      rows += c == '\0' ? ' ' : c;
    }
    rows += '\n';
  }
  return rows;
}

class ChatRun : public ::testing::Test {
 protected:
  ChatRun() {
    folder.CopyExample();  // a DOOR.SYS caller far above the ratio limit
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ::ioctl(sysop.Slave(), TIOCSWINSZ, &size);
    DoorLaunch launch;
    launch.arguments = {"ZEMBROL.CFG"};
    launch.environment["TARVEL_CONSOLE"] = sysop.SlaveName();
    launch.environment["TARVEL_COM1"] = caller.SlaveName();
    launch.environment["TERM"] = "xterm";
    door = std::make_unique<DoorProcess>(folder.Path(), launch);
  }

  // Reads both terminals (the sysop's must be drained, or the painter
  // would block) until the caller has received `want` after `from`.
  bool CallerGets(const std::string& want, std::size_t from = 0,
                  int timeoutMs = kDoorMs) {
    auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (callerBytes.find(want, from) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= until) return false;
      if (!ReadOnce(50)) return false;
    }
    return true;
  }

  // Answers every further prompt with Enter until the door ends; its exit
  // code, or -1 when it did not end in time.
  int EnterUntilTheEnd() {
    auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kDoorMs);
    std::size_t answered = callerBytes.size();
    while (std::chrono::steady_clock::now() < until) {
      if (!door->Running()) return door->Wait(0);
      std::size_t prompt = callerBytes.find("to Continue", answered);
      if (prompt != std::string::npos) {
        answered = prompt + 1;
        CallerTypes("\r");
      }
      if (!ReadOnce(20) && !door->Running()) return door->Wait(0);
    }
    return door->Wait(0);
  }

  // Reads both terminals for `ms`.
  void Settle(int ms) {
    auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until)
      if (!ReadOnce(20)) return;
  }

  void CallerTypes(const std::string& bytes) {
    ASSERT_EQ(::write(caller.Master(), bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }
  void SysopTypes(const std::string& bytes) {
    ASSERT_EQ(::write(sysop.Master(), bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }

  ScratchFolder folder;
  PtyPair sysop;
  PtyPair caller;
  std::unique_ptr<DoorProcess> door;
  std::string callerBytes;
  std::string sysopBytes;

 private:
  // False once the caller's line has ended.
  bool ReadOnce(int ms) {
    pollfd fds[2] = {{caller.Master(), POLLIN, 0}, {sysop.Master(), POLLIN, 0}};
    if (::poll(fds, 2, ms) < 0) return false;
    char buffer[4096];
    if (fds[1].revents & POLLIN) {
      ssize_t n = ::read(sysop.Master(), buffer, sizeof buffer);
      if (n > 0) sysopBytes.append(buffer, static_cast<std::size_t>(n));
    }
    if (fds[0].revents & POLLIN) {
      ssize_t n = ::read(caller.Master(), buffer, sizeof buffer);
      if (n <= 0) return false;
      callerBytes.append(buffer, static_cast<std::size_t>(n));
    } else if (fds[0].revents & (POLLHUP | POLLERR)) {
      return false;
    }
    return true;
  }
};

TEST_F(ChatRun, ChatFromTheDenialPromptAndTheScreenComesBack) {
  ASSERT_TRUE(door->Started());
  ASSERT_TRUE(CallerGets("\x1b[6n")) << callerBytes;
  CallerTypes("\x1b[12;40R");
  ASSERT_TRUE(CallerGets("to Continue")) << callerBytes;
  Settle(300);
  std::string before = CallerRows(callerBytes);
  ASSERT_NE(before.find("ACCESS DENIED"), std::string::npos) << before;

  std::size_t mark = callerBytes.size();
  SysopTypes(kF10);
  ASSERT_TRUE(CallerGets("Sysop CHAT active at ", mark)) << callerBytes;
  // Each line is echoed to the caller, its last letter followed by the
  // line end, before the other side types.
  CallerTypes("hello\r");
  ASSERT_TRUE(CallerGets("o\x1b[0m\r\n", mark)) << callerBytes;
  SysopTypes("hi there\r");
  ASSERT_TRUE(
      CallerGets("e\x1b[0m\r\n", callerBytes.find("o\x1b[0m\r\n", mark)))
      << callerBytes;
  // The caller's Esc is no key of the chat.
  CallerTypes("\x1b");
  Settle(500);
  EXPECT_EQ(callerBytes.find("Sysop CHAT ended", mark), std::string::npos);
  std::string chat = CallerRows(callerBytes);
  EXPECT_NE(chat.find("hello"), std::string::npos) << chat;
  EXPECT_NE(chat.find("hi there"), std::string::npos) << chat;
  // The sysop watches the same chat on the local screen.
  EXPECT_NE(sysopBytes.find("Sysop CHAT active at"), std::string::npos);
  EXPECT_NE(sysopBytes.find("hi there"), std::string::npos);

  SysopTypes("\x1b");
  ASSERT_TRUE(CallerGets("Sysop CHAT ended at ", mark)) << callerBytes;
  std::size_t ended = callerBytes.find("Sysop CHAT ended at ", mark);
  ASSERT_TRUE(CallerGets("to Continue", ended)) << callerBytes;
  CallerTypes("\r");
  // The screen is sent again from the top; its last row holds the prompt.
  ASSERT_TRUE(CallerGets(" to Exit", ended)) << callerBytes;
  Settle(200);
  // The denial's screen is back, prompt and all, and the chat is gone.
  std::string after = CallerRows(callerBytes);
  for (const char* text : {"Z E M B R O L", "ACCESS DENIED",
                           "Upload a few good files, then try this door again.",
                           "Press (ENTER) to Continue or (E) to Exit"})
    EXPECT_NE(after.find(text), std::string::npos) << text << "\n" << after;
  for (const char* text : {"Sysop CHAT", "hello", "hi there"})
    EXPECT_EQ(after.find(text), std::string::npos) << text << "\n" << after;
  EXPECT_EQ(after, before);

  // The denial's own prompt goes on where it was and takes the caller's
  // Enter; the rest of the screen file follows.
  CallerTypes("\r");
  EXPECT_EQ(EnterUntilTheEnd(), 0);
  EXPECT_TRUE(folder.Exists("NOWAY.TXT"));
}

}  // namespace
