// SPDX-License-Identifier: MIT
// A remote DOOR.SYS caller in a real terminal emulator: the built door runs
// in a tmux pane whose terminal is the caller's link (TARVEL_COM1=stdio).
// tmux answers the door's cursor-position request as the caller's terminal
// would, and shows the caller's screen, which the test reads back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_door.h"
#include "tarvel/line_file.h"
#include "tmux_pane.h"
#include "tools.h"

namespace {

using fakes::ScratchFolder;
using fakes::ShellQuoted;
using fakes::TmuxPane;
using fakes::WaitForFile;

class Denial : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fakes::HaveTmux()) GTEST_SKIP() << fakes::MissingTool("tmux");
    folder.CopyExample();
    std::vector<std::string> lines =
        tarvel::SplitLines(folder.Read("DOOR.SYS"));
    lines[0] = "COM1:";  // a caller on the line
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    folder.Write("DOOR.SYS", bytes);
  }
  void Limit(const std::string& limit) {
    folder.Write("ZEMBROL.CFG",
                 "DOOR.SYS\r\nDemo BBS\r\nJoe\r\nSysop\r\n" + limit +
                     "\r\nN\r\n1\r\nVIP\r\nFRIEND\r\nCOSYSOP\r\n");
  }
  // The door in the pane, the exit code and the run's seconds written to
  // files when it ends.
  void StartDoor() {
    pane.Start("cd " + ShellQuoted(folder.Path().string()) +
               " && start=$(date +%s%N)"
               " && TARVEL_CONSOLE=none TARVEL_COM1=stdio " +
               ShellQuoted(fakes::ZembrolBinary()) +
               " ZEMBROL.CFG; code=$?; end=$(date +%s%N);"
               " echo $(( (end - start) / 1000000 )) > run-ms.txt;"
               " echo $code > exit.txt");
  }

  ScratchFolder folder;
  TmuxPane pane{folder};
};

TEST_F(Denial, DeniedCallerSeesTheScreenPageByPage) {
  Limit("5");  // 2400 / 250 = 9.6
  StartDoor();
  std::vector<std::string> rows =
      pane.WaitForRow(23, "Press (ENTER) to Continue or (E) to Exit");
  // The terminal answered the ANSI request, so the prompt is centred on
  // row 23 and the first page of ZEMBROL.ANS stands above it.
  // (tmux gives the rows without their trailing blanks.)
  EXPECT_EQ(rows[22].find("Press (ENTER) to Continue or (E) to Exit"), 19u)
      << rows[22];
  EXPECT_NE(rows[1].find("Z E M B R O L"), std::string::npos) << rows[1];

  pane.Enter();
  rows = pane.WaitForRow(23, "Press (ENTER) to Continue", "or (E)");
  EXPECT_EQ(rows[22].find("Press (ENTER) to Continue"), 26u) << rows[22];
  EXPECT_EQ(rows[22].find("or (E)"), std::string::npos);
  // The second page: lines 22 to 29 of the file on a cleared screen.
  EXPECT_NE(rows[6].find("A note has been left for the sysop."),
            std::string::npos)
      << rows[6];

  pane.Enter();
  EXPECT_EQ(WaitForFile(folder, "exit.txt"), "0\n");
  EXPECT_EQ(folder.Read("NOWAY.TXT"),
            "JOHN DOE was DENIED access due to his Byte ratio by Zembrol!\r\n"
            "He will be Punished Severely!\r\n");
  // DOOR.SYS written back with the counters as they were.
  std::vector<std::string> after = tarvel::SplitLines(folder.Read("DOOR.SYS"));
  ASSERT_EQ(after.size(), 52u);
  EXPECT_EQ(after[0], "COM1:");
  EXPECT_EQ(after[47], "250");
  EXPECT_EQ(after[48], "2400");
}

TEST_F(Denial, AllowedAnsiCallerIsBackAtOnce) {
  Limit("10");
  StartDoor();
  ASSERT_EQ(WaitForFile(folder, "exit.txt"), "0\n");
  EXPECT_FALSE(folder.Exists("NOWAY.TXT"));
  // The door did not sit out the two seconds (2 x 989 ms) a terminal that
  // does not answer is given: it went on as soon as the reply was in.
  int runMs = std::stoi(folder.Read("run-ms.txt"));
  EXPECT_LT(runMs, 1500);
}

// The sysop's terminal is a pane of a real terminal emulator named by
// TARVEL_CONSOLE; the caller logged on at the console (COM0), so the door's
// output shows there with the status line on rows 24 and 25.
TEST_F(Denial, StatusLineOnTheSysopsTerminal) {
  Limit("5");
  std::vector<std::string> lines = tarvel::SplitLines(folder.Read("DOOR.SYS"));
  lines[0] = "COM0:";
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  folder.Write("DOOR.SYS", bytes);
  pane.Start("sleep 120");
  fakes::DoorLaunch launch;
  launch.arguments = {"ZEMBROL.CFG"};
  launch.environment = {{"TARVEL_CONSOLE", pane.Tty()}, {"TERM", "screen"}};
  fakes::DoorProcess door(folder.Path(), launch);
  std::vector<std::string> rows =
      pane.WaitForRow(23, "Press (ENTER) to Continue or (E) to Exit");
  // Row 24: node, (speed) and name, program name and version centred,
  // minutes used, logon time.
  EXPECT_EQ(rows[23].rfind("1 (LOCAL) JOHN DOE", 0), 0u) << rows[23];
  EXPECT_EQ(rows[23].find("Zembrol1.0"), 33u) << rows[23];
  EXPECT_EQ(rows[23].find("14:35"), 74u) << rows[23];
  // Row 25: graphics mark, last call, level, calls, counters, help, clock.
  EXPECT_EQ(rows[24].rfind("G (12-20-93)  Sec(0)=50", 0), 0u) << rows[24];
  EXPECT_EQ(rows[24].find("Times On=127"), 26u) << rows[24];
  EXPECT_EQ(rows[24].find("Up:Dn=12:95"), 40u) << rows[24];
  EXPECT_EQ(rows[24].find("HOME=Help"), 59u) << rows[24];
  EXPECT_EQ(rows[24].find(" 60 "), 70u) << rows[24];
  pane.Enter();
  pane.WaitForRow(23, "Press (ENTER) to Continue", "or (E)");
  pane.Enter();
  EXPECT_EQ(door.Wait(15000), 0);
  EXPECT_TRUE(folder.Exists("NOWAY.TXT"));
}

}  // namespace
