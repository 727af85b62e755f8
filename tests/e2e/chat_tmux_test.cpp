// SPDX-License-Identifier: MIT
// The sysop breaks into a denied caller's prompt with a chat, on the built
// door, with a real terminal emulator on the caller's side: the door runs in
// a tmux pane whose terminal is the caller's link (TARVEL_COM1=stdio), so
// tmux answers the door's cursor-position request and shows the caller's
// screen as the caller's terminal would. The sysop's terminal is a pty that
// the door paints through ncurses (TARVEL_CONSOLE names it); the test drains
// it and types the sysop's keys into it. Both sides type, the sysop's Esc
// ends the chat, and the caller's Enter brings back the caller's screen as
// it stood when the sysop broke in.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "fixtures.h"
#include "run_door.h"
#include "tarvel/line_file.h"
#include "tmux_pane.h"
#include "tools.h"

namespace {

using fakes::PtyPair;
using fakes::ScratchFolder;
using fakes::ShellQuoted;
using fakes::TmuxPane;
using Screen = TmuxPane::Screen;

// The caller's part of the screen; rows 24 and 25 are the sysop's.
constexpr int kCallerRows = 23;
const std::string kF10 = "\x1b[21~";  // xterm's F10
const std::string kContinueOrExit = "Press (ENTER) to Continue or (E) to Exit";
const std::string kContinue = "Press (ENTER) to Continue";

// The rows with their numbers, for a failure message.
std::string Shown(const Screen& rows) {
  std::string text;
  for (std::size_t row = 0; row < rows.size(); ++row)
    text += std::to_string(row + 1) + "|" + rows[row] + "\n";
  return text;
}

// The first row (1 to 25) holding `text`, or 0.
int RowOf(const Screen& rows, const std::string& text) {
  for (std::size_t row = 0; row < rows.size(); ++row)
    if (rows[row].find(text) != std::string::npos)
      return static_cast<int>(row) + 1;
  return 0;
}

bool SameCallerRows(const Screen& rows, const Screen& want) {
  return std::equal(want.begin(), want.begin() + kCallerRows, rows.begin());
}

// Reads the sysop's terminal for as long as it lives, so that the door's
// painter never blocks on a full pty; what it shows is not looked at here.
class Drain {
 public:
  explicit Drain(int fd)
      : thread_([fd](std::stop_token stop) {
          char buffer[4096];
          while (!stop.stop_requested()) {
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, 50) > 0 && (ready.revents & POLLIN) &&
                ::read(fd, buffer, sizeof buffer) < 0)
              return;
          }
        }) {}

 private:
  std::jthread thread_;  // stopped and joined with the object
};

class ChatInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fakes::HaveTmux()) GTEST_SKIP() << fakes::MissingTool("tmux");
    folder.CopyExample();  // a DOOR.SYS caller far above the ratio limit
    // A caller on the line.
    folder.Write("DOOR.SYS",
                 fakes::WithLines(folder.Read("DOOR.SYS"), {{1, "COM1:"}}));
    // Well before the run, so that the write-back shows in the time.
    readTime = std::filesystem::last_write_time(folder.Path() / "DOOR.SYS") -
               std::chrono::hours(24);
    std::filesystem::last_write_time(folder.Path() / "DOOR.SYS", readTime);

    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ::ioctl(sysop.Slave(), TIOCSWINSZ, &size);
  }

  // The door in the pane, its exit code written to exit.txt when it ends.
  // tmux decodes what it receives as UTF-8, so the door sends characters
  // 128 to 255 in their UTF-8 form, as to any caller whose terminal takes
  // UTF-8 with nothing translating between.
  void StartDoor() {
    pane.Start(
        "cd " + ShellQuoted(folder.Path().string()) +
        " && TERM=xterm TARVEL_CONSOLE=" + ShellQuoted(sysop.SlaveName()) +
        " TARVEL_COM1=stdio TARVEL_CHARSET=utf8 " +
        ShellQuoted(fakes::ZembrolBinary()) +
        " ZEMBROL.CFG; echo $? > exit.txt");
  }

  void SysopTypes(const std::string& bytes) {
    ASSERT_EQ(::write(sysop.Master(), bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }

  // Waits until a row shows `text` and the cursor stands below it: the door
  // has taken the line's Enter. Answers the rows then.
  Screen LineEnded(const std::string& text) {
    return pane.WaitFor([&](const Screen& rows) {
      int row = RowOf(rows, text);
      return row > 0 && pane.Cursor().first > row;
    });
  }

  ScratchFolder folder;
  PtyPair sysop;
  Drain drain{sysop.Master()};
  TmuxPane pane{folder};  // killed first, the door with it
  std::filesystem::file_time_type readTime;
};

TEST_F(ChatInTmux, ChatFromTheDenialPromptAndTheScreenComesBack) {
  StartDoor();
  // tmux answered the cursor-position request: the ANSI prompt on row 23,
  // the first page of ZEMBROL.ANS above it.
  Screen rows = pane.WaitForRow(23, kContinueOrExit);
  ASSERT_NE(rows[22].find(kContinueOrExit), std::string::npos) << Shown(rows);
  ASSERT_NE(RowOf(rows, "ACCESS DENIED"), 0) << Shown(rows);
  Screen before = rows;

  SysopTypes(kF10);
  // The chat opens on a cleared screen with its notice on top.
  rows = pane.WaitForRow(1, "Sysop CHAT active at ");
  ASSERT_EQ(rows[0].rfind("Sysop CHAT active at ", 0), 0u) << Shown(rows);
  for (int row = 2; row <= TmuxPane::kRows; ++row)
    EXPECT_EQ(rows[row - 1], "") << "row " << row << "\n" << Shown(rows);

  // Each side's line is taken before the other side types.
  pane.Type("hello");
  pane.Enter();
  rows = LineEnded("hello");
  ASSERT_GT(RowOf(rows, "hello"), 1) << Shown(rows);
  SysopTypes("hi there\r");
  rows = LineEnded("hi there");
  int callerLine = RowOf(rows, "hello");
  int sysopLine = RowOf(rows, "hi there");
  ASSERT_GT(callerLine, 0) << Shown(rows);
  ASSERT_GT(sysopLine, 0) << Shown(rows);
  EXPECT_GT(sysopLine, callerLine) << Shown(rows);
  EXPECT_EQ(rows[callerLine - 1], "hello") << Shown(rows);
  EXPECT_EQ(rows[sysopLine - 1], "hi there") << Shown(rows);

  // The sysop's Esc, alone, ends the chat; its own prompt waits for Enter.
  SysopTypes("\x1b");
  rows = pane.WaitFor([&](const Screen& shown) {
    return RowOf(shown, "Sysop CHAT ended at ") > 0 &&
           shown[22].find(kContinue) != std::string::npos &&
           shown[22].find("or (E)") == std::string::npos;
  });
  int ended = RowOf(rows, "Sysop CHAT ended at ");
  ASSERT_GT(ended, sysopLine) << Shown(rows);
  ASSERT_NE(rows[22].find(kContinue), std::string::npos) << Shown(rows);

  // The caller's Enter: rows 1 to 23 as they stood, prompt and all.
  pane.Enter();
  rows = pane.WaitFor(
      [&](const Screen& shown) { return SameCallerRows(shown, before); });
  for (int row = 1; row <= kCallerRows; ++row)
    EXPECT_EQ(rows[row - 1], before[row - 1]) << "row " << row;
  EXPECT_EQ(RowOf(rows, "Sysop CHAT"), 0) << Shown(rows);

  // The denial's own prompt goes on and takes the next Enter; the second
  // page follows, and its Enter ends the door.
  pane.Enter();
  rows = pane.WaitForRow(23, kContinue, "or (E)");
  ASSERT_NE(rows[22].find(kContinue), std::string::npos) << Shown(rows);
  ASSERT_EQ(rows[22].find("or (E)"), std::string::npos) << Shown(rows);
  pane.Enter();
  EXPECT_EQ(fakes::WaitForFile(folder, "exit.txt"), "0\n");
  EXPECT_EQ(folder.Read("NOWAY.TXT"),
            "JOHN DOE was DENIED access due to his Byte ratio by Zembrol!\r\n"
            "He will be Punished Severely!\r\n");
  // DOOR.SYS written back, the counters as they were.
  EXPECT_GT(std::filesystem::last_write_time(folder.Path() / "DOOR.SYS"),
            readTime);
  std::vector<std::string> after = tarvel::SplitLines(folder.Read("DOOR.SYS"));
  ASSERT_EQ(after.size(), 52u);
  EXPECT_EQ(after[0], "COM1:");
  EXPECT_EQ(after[47], "250");
  EXPECT_EQ(after[48], "2400");
}

}  // namespace
