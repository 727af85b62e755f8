// SPDX-License-Identifier: MIT
// The sysop's last screen on the sysop's terminal after the door has ended:
// it stays there once, where it stood, on every kind of terminal. The
// sysop's terminal is a tmux pane named by TARVEL_CONSOLE, in each of the
// kinds sysops run doors on: the Linux console (TERM=linux, whose terminfo
// has no alternate screen), a terminal whose alternate screen is turned
// off (tmux's alternate-screen off stands for GNU screen's altscreen off,
// xterm's titeInhibit and PuTTY's setting), and one whose alternate screen
// is on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "run_door.h"
#include "tmux_pane.h"
#include "tools.h"

namespace {

using fakes::DoorLaunch;
using fakes::DoorProcess;
using fakes::ScratchFolder;
using fakes::TmuxPane;

struct TerminalKind {
  const char* name;
  const char* term;
  const char* alternateScreen;  // the pane's alternate-screen option
};
constexpr TerminalKind kTerminalKinds[] = {
    {"the Linux console", "linux", "on"},
    {"an alternate screen turned off", "screen", "off"},
    {"an alternate screen", "screen", "on"},
};

// Text of the status line's two rows, which must not be left above them.
const std::vector<std::string> kStatusLineText = {"JOHN DOE", "Zembrol1.0",
                                                  "HOME=Help", "Sec("};

class SysopScreenAfterTheEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fakes::HaveTmux()) GTEST_SKIP() << fakes::MissingTool("tmux");
  }

  // A node of the example with its DOOR.SYS caller on `port`.
  static void Node(const ScratchFolder& folder, const std::string& port) {
    folder.CopyExample();
    folder.Write("DOOR.SYS",
                 fakes::WithLines(folder.Read("DOOR.SYS"), {{1, port}}));
  }

  // The sysop's terminal: a pane of this kind, idle while the door paints
  // on it.
  static void Open(TmuxPane& pane, const TerminalKind& kind) {
    pane.Start("sleep 120");
    pane.SetWindowOption("alternate-screen", kind.alternateScreen);
  }

  static DoorLaunch Launch(const TmuxPane& pane, const TerminalKind& kind) {
    DoorLaunch launch;
    launch.arguments = {"ZEMBROL.CFG"};
    launch.environment = {{"TARVEL_CONSOLE", pane.Tty()}, {"TERM", kind.term}};
    return launch;
  }

  // What the pane shows once the door has ended: `text` on row `row` and
  // nowhere else, none of the status line's text on rows 1 to 23, rows 24
  // and 25 blank, and the cursor at the start of the row below the last
  // that holds text.
  static void ExpectLeftOnce(const TmuxPane& pane, const TerminalKind& kind,
                             int row, const std::string& text, int lastRow) {
    TmuxPane::Screen rows = pane.Rows();
    std::string shown;
    for (const std::string& line : rows) shown += line + "\n";
    EXPECT_NE(rows[row - 1].find(text), std::string::npos)
        << kind.name << ", row " << row << ":\n"
        << shown;
    EXPECT_EQ(shown.find(text), shown.rfind(text)) << kind.name << ":\n"
                                                   << shown;
    for (int at = 1; at <= 23; ++at)
      for (const std::string& status : kStatusLineText)
        EXPECT_EQ(rows[at - 1].find(status), std::string::npos)
            << kind.name << ", row " << at << ": " << rows[at - 1];
    EXPECT_EQ(rows[23], "") << kind.name;
    EXPECT_EQ(rows[24], "") << kind.name;
    for (int at = lastRow + 1; at <= 23; ++at)
      EXPECT_EQ(rows[at - 1], "") << kind.name << ", row " << at;
    EXPECT_EQ(pane.Cursor(), std::make_pair(lastRow + 1, 1)) << kind.name;
  }
};

// The settings end before the door's six (only the kit's four lines): the
// error screen, its big ERROR! from row 8 and its message on row 20, is the
// last the sysop sees.
TEST_F(SysopScreenAfterTheEnd, ErrorScreenStaysWhereItStood) {
  for (const TerminalKind& kind : kTerminalKinds) {
    ScratchFolder folder;
    Node(folder, "COM0:");  // the caller at the BBS's console
    folder.Write("ZEMBROL.CFG", "DOOR.SYS\r\nDemo BBS\r\nJoe\r\nSysop\r\n");
    TmuxPane pane{folder};
    Open(pane, kind);
    DoorProcess door(folder.Path(), Launch(pane, kind));
    EXPECT_EQ(door.Wait(15000), 0) << kind.name;
    pane.WaitForRow(20, "Input Past End");
    ExpectLeftOnce(pane, kind, 20, "Input Past End  Aborting.......", 20);
    TmuxPane::Screen rows = pane.Rows();
    EXPECT_EQ(rows[7].find("#######"), 19u) << kind.name << ": " << rows[7];
  }
}

// The caller hangs up at the denial screen's prompt: "Carrier lost" on row
// 10 is the last the sysop sees.
TEST_F(SysopScreenAfterTheEnd, HangUpScreenStaysWhereItStood) {
  for (const TerminalKind& kind : kTerminalKinds) {
    ScratchFolder folder;
    Node(folder, "COM1:");
    TmuxPane pane{folder};
    Open(pane, kind);
    fakes::PtyPair line;
    DoorLaunch launch = Launch(pane, kind);
    launch.environment["TARVEL_COM1"] = line.SlaveName();
    DoorProcess door(folder.Path(), launch);
    fakes::Caller caller(line.Master(), false);
    ASSERT_TRUE(caller.WaitFor(fakes::kCursorRequest, 15000)) << kind.name;
    caller.Type("\x1b[25;80R");
    pane.WaitForRow(23, "Press (ENTER) to Continue or (E) to Exit");
    line.CloseMaster();
    EXPECT_EQ(door.Wait(15000), 0) << kind.name;
    pane.WaitForRow(10, "Carrier lost");
    ExpectLeftOnce(pane, kind, 10, "Carrier lost ... Loading Zembrol Demo BBS",
                   10);
  }
}

}  // namespace
