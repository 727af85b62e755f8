// SPDX-License-Identifier: MIT
// Tests of CALLINFO.BBS read and written back.
#include "dropfiles/call_info.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "dropfiles/readers.h"
#include "dropfiles/writers.h"
#include "fixtures.h"
#include "registry/drop_files.h"
#include "tarvel/line_file.h"
#include "test_door.h"

namespace dropfiles {

using tarvel::SplitLines;

namespace {

// The first 30 lines of a remote caller on COM1 at 2400.
std::vector<std::string> RemoteCaller() {
  std::vector<std::string> lines(30, "");
  lines[0] = "JANE ROE";
  lines[1] = "0";
  lines[4] = "30";
  lines[10] = "14:02 12/24/93";
  lines[28] = "COM1";
  return lines;
}

// Read calls ReadCallInfo directly, while the tests that expect an error report go through the
// registry's selection under RunToEnd. A test may call Read again on the same door: the file is
// replaced, but a field that no rule sets anew keeps its earlier value.
class CallInfoTest : public ::testing::Test {
 protected:
  void Read(const std::vector<std::string>& lines) {
    t.WriteFile("CALLINFO.BBS", fakes::CrLfLines(lines));
    s.DropFilePath = "CALLINFO.BBS";
    ReadCallInfo(t.door);
  }
  std::vector<std::string> WrittenBack() {
    t.door.state.DropFileKind = kCallInfoBbs;  // also for a state set by hand
    registry::WriteDropFileBack(t.door);
    return SplitLines(t.ReadFile("CALLINFO.BBS"));
  }
  fakes::TestDoor t;
  // Bound to the state inside t, so it has to be declared after t: members are initialised in the
  // order of their declaration.
  tarvel::DoorState& s = t.door.state;
};

TEST_F(CallInfoTest, ExampleReadsAndGoesBackUnchanged) {
  std::string bytes = fakes::ExampleFile("CALLINFO.BBS");
  ASSERT_EQ(SplitLines(bytes).size(), 36u);
  t.WriteFile("CALLINFO.BBS", bytes);
  s.DropFilePath = "CALLINFO.BBS";
  ReadCallInfo(t.door);
  EXPECT_EQ(s.DropFileKind, kCallInfoBbs);
  EXPECT_EQ(s.UserName, "JOHN DOE");
  EXPECT_EQ(s.BaudRate, "LOCAL");
  EXPECT_EQ(s.LocalMode, 1);
  EXPECT_EQ(s.ComPort, 0);
  EXPECT_EQ(s.SecurityLevel, 50);
  EXPECT_EQ(s.TimeLeftMinutes, 45);
  EXPECT_EQ(s.GraphicsMode, -1);
  EXPECT_EQ(s.UserRecordNumber, 127);
  EXPECT_EQ(s.IsSysop, 0);
  EXPECT_EQ(s.LogonTimeText, "09:45");
  // 09:45 as the minute of day: 9 * 60 + 45 = 585.
  EXPECT_EQ(s.LogonMinute, 585);
  EXPECT_EQ(s.LastCallDate, "12-20-93");
  EXPECT_EQ(s.DteRate, "38400");
  EXPECT_EQ(s.ErrorCorrecting, 0);
  EXPECT_EQ(s.NodeNumber, 1);
  EXPECT_EQ(s.LocalDisplay, -1);
  // The ratio door finds no counters here.
  EXPECT_EQ(s.DownloadKBytes, 0);
  EXPECT_EQ(s.UploadKBytes, 0);
  s.MinutesLeft = 45;  // what the time update gives with no time passed
  registry::WriteDropFileBack(t.door);
  // Compares the raw bytes, not split lines, so a changed line end would fail here too.
  EXPECT_EQ(t.ReadFile("CALLINFO.BBS"), bytes);
}

// A code must match the whole text: "05" is not "5", so it is taken as the speed itself and does
// not make the caller local. The same goes for "6", "14400" and an empty line, which go back as
// they came.
TEST_F(CallInfoTest, SpeedCodesBothWays) {
  struct Case {
    const char* line2;
    const char* speed;
    int localMode;
  } cases[] = {{"0", "2400", 0}, {"1", "300", 0},       {"2", "1200", 0},
               {"3", "9600", 0}, {"4", "19200", 0},     {"5", "LOCAL", 1},
               {"6", "6", 0},    {"14400", "14400", 0}, {"", "", 0},
               {"05", "05", 0}};
  for (const Case& c : cases) {
    fakes::TestDoor u;
    std::vector<std::string> lines = RemoteCaller();
    lines[1] = c.line2;
    u.WriteFile("CALLINFO.BBS", fakes::CrLfLines(lines));
    u.door.state.DropFilePath = "CALLINFO.BBS";
    ReadCallInfo(u.door);
    EXPECT_EQ(u.door.state.BaudRate, c.speed) << c.line2;
    EXPECT_EQ(u.door.state.LocalMode, c.localMode) << c.line2;
    registry::WriteDropFileBack(u.door);
    EXPECT_EQ(SplitLines(u.ReadFile("CALLINFO.BBS"))[1], c.line2);
  }
  // A speed the run has from elsewhere goes back as its code.
  s.BaudRate = "9600";
  s.DropFilePath = "CALLINFO.BBS";
  EXPECT_EQ(WrittenBack()[1], "3");
}

TEST_F(CallInfoTest, LineConversions) {
  std::vector<std::string> lines = RemoteCaller();
  lines[5] = "MONO";
  lines[7] = "1";
  lines[17] = "12/20/93 18:30";
  lines[28] = "COM2";
  Read(lines);
  EXPECT_EQ(s.GraphicsMode, 0);
  EXPECT_EQ(s.IsSysop, 1);
  EXPECT_EQ(s.LogonTimeText, "14:02");
  EXPECT_EQ(s.LogonMinute, 842);
  EXPECT_EQ(s.LastCallDate, "12-20-93");
  EXPECT_EQ(s.ComPort, 2);
  EXPECT_EQ(s.BaudRate, "2400");
  std::vector<std::string> back = WrittenBack();
  EXPECT_EQ(back[5], "MONO");
  EXPECT_EQ(back[10], "14:02 12/24/93");
  // LastCallDate keeps just the first eight characters, with dashes for slashes. The time 18:30
  // survives because LastCallDateLine holds the whole line for the way back.
  EXPECT_EQ(back[17], "12/20/93 18:30");

  struct Case {
    const char* graphics;
    int mode;
  } words[] = {{"COLOR", -1}, {"color", 0}, {"MONO", 0}, {"", 0}};
  for (const Case& c : words) {
    lines[5] = c.graphics;
    Read(lines);
    EXPECT_EQ(s.GraphicsMode, c.mode) << c.graphics;
  }
}

TEST_F(CallInfoTest, LocalMarksOfLines28And29) {
  struct Case {
    const char* line28;
    const char* line29;
    const char* baud;
    int comPort;
    int localMode;
  } cases[] = {{"REMOTE", "COM1", "2400", 1, 0},
               {"Local", "COM1", "LOCAL", 1, 1},
               {"local", "COM1", "LOCAL", 1, 1},
               {"LOCAL ", "COM1", "LOCAL", 1, 1},  // stripped on reading
               {"REMOTE", "COM0", "LOCAL", 0, 1},
               {"REMOTE", "COM16", "LOCAL", 0, 1},
               {"REMOTE", "COM15", "2400", 15, 0}};
  for (const Case& c : cases) {
    fakes::TestDoor u;
    std::vector<std::string> lines = RemoteCaller();
    lines[27] = c.line28;
    lines[28] = c.line29;
    u.WriteFile("CALLINFO.BBS", fakes::CrLfLines(lines));
    u.door.state.DropFilePath = "CALLINFO.BBS";
    ReadCallInfo(u.door);
    EXPECT_EQ(u.door.state.BaudRate, c.baud) << c.line28 << c.line29;
    EXPECT_EQ(u.door.state.ComPort, c.comPort) << c.line28 << c.line29;
    EXPECT_EQ(u.door.state.LocalMode, c.localMode) << c.line28 << c.line29;
  }
}

TEST_F(CallInfoTest, OptionalLinesLeaveTheirFieldsAlone) {
  s.DteRate = "19200";
  s.ConnectionType = "earlier";
  s.NodeNumber = 7;
  Read(RemoteCaller());
  EXPECT_EQ(s.DteRate, "19200");
  EXPECT_EQ(s.ConnectionType, "earlier");
  EXPECT_EQ(s.NodeNumber, 1);  // set to 1 before line 35 is looked at
  EXPECT_EQ(s.ErrorCorrecting, 0);

  s.DteRate.clear();
  s.ConnectionType.clear();
  std::vector<std::string> back = WrittenBack();
  // The file read had 30 lines, but the table has a rule for each of 36, so the write-back brings
  // the optional ones along.
  ASSERT_EQ(back.size(), 36u);
  for (std::size_t line : {31, 32, 33, 34, 36})
    EXPECT_EQ(back[line - 1], "") << line;
  EXPECT_EQ(back[34], "1");

  // MNP is looked for in capitals, so "mnp" does not count. A node below 1 becomes 1, and "2.5"
  // becomes 2, as a half rounds to the even neighbour.
  struct Case {
    const char* line33;
    const char* line35;
    int errorCorrecting;
    int node;
  } cases[] = {{"MNP/V42", "3", -1, 3},
               {"Normal Connection", "0", 0, 1},
               {"mnp", "-2", 0, 1},
               {"V42BIS MNP5", "2.5", -1, 2}};
  for (const Case& c : cases) {
    fakes::TestDoor u;
    std::vector<std::string> lines = RemoteCaller();
    lines.resize(36);
    lines[32] = c.line33;
    lines[34] = c.line35;
    u.WriteFile("CALLINFO.BBS", fakes::CrLfLines(lines));
    u.door.state.DropFilePath = "CALLINFO.BBS";
    ReadCallInfo(u.door);
    EXPECT_EQ(u.door.state.ErrorCorrecting, c.errorCorrecting) << c.line33;
    EXPECT_EQ(u.door.state.NodeNumber, c.node) << c.line35;
    EXPECT_EQ(u.door.state.ConnectionType, c.line33);
  }
}

TEST_F(CallInfoTest, WriteBackCarriesWhatTheRunChanged) {
  Read(RemoteCaller());
  s.MinutesLeft = 12;
  s.MinutesUsed = 33;
  s.SecurityLevel = 51;
  std::vector<std::string> back = WrittenBack();
  EXPECT_EQ(back[3], "51");
  EXPECT_EQ(back[4], "12");
  EXPECT_EQ(back[8], "33");
}

// Line 29 as BBSes write it: "COM1", "COM1:", or the bare port number.
TEST_F(CallInfoTest, PortLineWithOrWithoutCom) {
  struct Case {
    const char* line29;
    int comPort;
    int localMode;
  } cases[] = {{"COM1", 1, 0}, {"COM1:", 1, 0}, {"1", 1, 0},  {"2", 2, 0},
               {"15", 15, 0},  {"0", 0, 1},     {"16", 0, 1}, {"1:", 1, 0}};
  for (const Case& c : cases) {
    fakes::TestDoor u;
    std::vector<std::string> lines = RemoteCaller();
    lines[28] = c.line29;
    u.WriteFile("CALLINFO.BBS", fakes::CrLfLines(lines));
    u.door.state.DropFilePath = "CALLINFO.BBS";
    // RunToEnd gives -1 when the selection returns without ending the run; the tests of error
    // reports below expect 0 instead.
    ASSERT_EQ(u.RunToEnd([&] { registry::SelectDropFile(u.door); }), -1)
        << c.line29;
    EXPECT_EQ(u.door.state.ComPort, c.comPort) << c.line29;
    EXPECT_EQ(u.door.state.LocalMode, c.localMode) << c.line29;
    EXPECT_EQ(u.door.state.BaudRate, c.localMode ? "LOCAL" : "2400")
        << c.line29;
    registry::WriteDropFileBack(u.door);
    // The text goes back as read, not rebuilt from ComPort: "16" returns as "16" although the port
    // became 0, and "1:" keeps its colon.
    EXPECT_EQ(SplitLines(u.ReadFile("CALLINFO.BBS"))[28], c.line29);
  }
}

TEST_F(CallInfoTest, ShortPortLineIsARunTimeErrorReport) {
  std::vector<std::string> lines = RemoteCaller();
  lines[28] = "CO";
  t.WriteFile("CALLINFO.BBS", fakes::CrLfLines(lines));
  s.DropFilePath = "CALLINFO.BBS";
  EXPECT_EQ(t.RunToEnd([&] { registry::SelectDropFile(t.door); }), 0);
  // The place in the report is the number of the drop file's line, here 29, which the table hands
  // to the rule.
  EXPECT_NE(t.ReadFile("TARVEL.ERR").find("ERROR #  5  in Line 29 "),
            std::string::npos);
}

TEST_F(CallInfoTest, MissingFileIsReportTwenty) {
  s.DropFilePath = "CALLINFO.BBS";
  EXPECT_EQ(t.RunToEnd([&] { registry::SelectDropFile(t.door); }), 0);
  // Error 53 is BASIC's "File not found"; the place 20 is kCallInfoReport, which ReadCallInfo
  // passes on, and not a line of the drop file.
  EXPECT_NE(t.ReadFile("TARVEL.ERR").find("ERROR #  53  in Line 20 "),
            std::string::npos);
}

}  // namespace
}  // namespace dropfiles
