// SPDX-License-Identifier: MIT
// Tests of the CHAIN.TXT reader.
#include "dropfiles/chain_txt.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "dropfiles/readers.h"
#include "fixtures.h"
#include "session/end_door.h"
#include "tarvel/line_file.h"
#include "tarvel/time_accounting.h"
#include "test_door.h"

namespace dropfiles {

using tarvel::SplitLines;

namespace {

// Writes a CHAIN.TXT to a fake disk, runs ReadChainTxt on it and checks the fields it fills in the
// door's state. The fixture holds one door for the tests that read a single file: Read stores the
// lines, sets DropFilePath and calls the reader. The tests that walk a table build a new door for
// each row, because the reader can leave a field such as GraphicsMode as it was, and a row would
// then see the value of the one before.
class ChainTxtTest : public ::testing::Test {
 protected:
  void Read(const std::vector<std::string>& lines) {
    t.WriteFile("CHAIN.TXT", fakes::CrLfLines(lines));
    s.DropFilePath = "CHAIN.TXT";
    ReadChainTxt(t.door);
  }
  fakes::TestDoor t;
  // A reference into t, so t has to be declared first.
  tarvel::DoorState& s = t.door.state;
};

TEST_F(ChainTxtTest, ExampleFillsTheRecord) {
  std::vector<std::string> lines = SplitLines(fakes::ExampleFile("CHAIN.TXT"));
  ASSERT_EQ(lines.size(), 30u);
  Read(lines);
  EXPECT_EQ(s.DropFileKind, kChainTxt);
  EXPECT_EQ(s.UserRecordNumber, 127);
  EXPECT_EQ(s.UserAlias, "JD");
  EXPECT_EQ(s.UserName, "JOHN DOE");
  EXPECT_EQ(s.UserAge, "28");
  EXPECT_EQ(s.LastCallDate, "12/20/93");  // unconverted
  EXPECT_EQ(s.ChainLine9, "80");
  EXPECT_EQ(s.PageLength, 24);
  EXPECT_EQ(s.SecurityLevel, 50);
  EXPECT_EQ(s.IsSysop, 0);
  EXPECT_EQ(s.GraphicsMode, -1);
  EXPECT_EQ(s.TimeLeftMinutes, 45);
  EXPECT_EQ(s.BaudLine, "KB");
  EXPECT_EQ(s.BaudRate, "LOCAL");
  EXPECT_EQ(s.ComPort, 0);
  EXPECT_EQ(s.DropFileBbsName, "Zembrol Demo BBS");
  EXPECT_EQ(s.DropFileSysopName, "Joe Sysop");
  EXPECT_EQ(s.LogonSeconds, 35100);
  EXPECT_EQ(s.MinutesUsed, 15);
  EXPECT_EQ(s.UploadKBytes, 1000);
  EXPECT_EQ(s.UploadCount, 7);
  EXPECT_EQ(s.DownloadKBytes, 3000);
  EXPECT_EQ(s.DownloadCount, 21);
  EXPECT_EQ(s.ParityText, "8N1");
  EXPECT_EQ(s.LocalDisplay, -1);
  // Set by the reader itself, as LocalDisplay is; no line of the table fills either.
  EXPECT_EQ(s.NodeNumber, 1);
}

TEST_F(ChainTxtTest, GraphicsSpeedAndSeconds) {
  // The seconds are rounded to a whole number first and the minutes then rounded down: 59.6
  // becomes 60 and so 1 minute, while -30 becomes -1. "KB" counts anywhere in the line but only in
  // capitals, so "14.4KB" is local and "kb" stays as the speed.
  struct Case {
    const char* line14;
    const char* line16;
    const char* line20;
    const char* line25;
    int graphics;
    int timeLeft;
    const char* baud;
    int minutesUsed;
  } cases[] = {
      {"1", "3599", "38400", "59", -1, 59, "38400", 0},
      {"01", "3600", "2400", "60", -1, 60, "2400", 1},
      {"0", "0", "KB", "0", 5, 0, "LOCAL", 0},  // 5: as start-up left it
      {"", "59.6", "14.4KB", "119", 5, 1, "LOCAL", 1},
      {"2", "-30", "kb", "", 5, -1, "kb", 0},
  };
  for (const Case& c : cases) {
    fakes::TestDoor u;
    std::vector<std::string> lines(30, "");
    lines[13] = c.line14;
    lines[15] = c.line16;
    lines[19] = c.line20;
    lines[24] = c.line25;
    u.door.state.GraphicsMode = 5;
    u.WriteFile("CHAIN.TXT", fakes::CrLfLines(lines));
    u.door.state.DropFilePath = "CHAIN.TXT";
    ReadChainTxt(u.door);
    EXPECT_EQ(u.door.state.GraphicsMode, c.graphics) << c.line14;
    EXPECT_EQ(u.door.state.TimeLeftMinutes, c.timeLeft) << c.line16;
    EXPECT_EQ(u.door.state.BaudRate, c.baud) << c.line20;
    EXPECT_EQ(u.door.state.BaudLine, c.line20);
    EXPECT_EQ(u.door.state.MinutesUsed, c.minutesUsed) << c.line25;
  }
}

TEST_F(ChainTxtTest, MinutesUsedCountFromTheLogonSecondsOrElseFromTheStart) {
  // 35100 / 60 is 585, and 600 - 585 gives 15 minutes used. 86399 gives 1439, and 600 - 1439 +
  // 1440 carries the count over midnight to 601.
  struct Case {
    const char* line24;
    int logonMinute;
    int minutesUsedAt1000;
  } cases[] = {
      {"35100", 585, 15},                        // 9:45:00
      {"35999", 599, 1},  {"86399", 1439, 601},  // 23:59:59 the day before
      {"", 600, 0},  // no time: from the door's start at 10:00
      {"0", 600, 0},      {"-60", 600, 0},
      {"86400", 600, 0},  {"99999999999", 600, 0},
  };
  for (const Case& c : cases) {
    fakes::TestDoor u;
    std::vector<std::string> lines(30, "");
    lines[23] = c.line24;
    u.WriteFile("CHAIN.TXT", fakes::CrLfLines(lines));
    u.door.state.DropFilePath = "CHAIN.TXT";
    ReadChainTxt(u.door);
    EXPECT_EQ(u.door.state.LogonMinute, c.logonMinute) << c.line24;
    // Set after the read, so a LogonMinute of 600 comes from the door's clock and not from this
    // field.
    u.door.state.DoorStartMinute = 600;
    tarvel::UpdateTimeAccounting(u.door);
    EXPECT_EQ(u.door.state.MinutesUsed, c.minutesUsedAt1000) << c.line24;
  }
}

TEST_F(ChainTxtTest, ShortFileLeavesTheRestEmpty) {
  std::vector<std::string> lines = SplitLines(fakes::ExampleFile("CHAIN.TXT"));
  lines.resize(3);
  s.UserAlias = "old";
  Read(lines);
  EXPECT_EQ(s.UserName, "JOHN DOE");
  EXPECT_EQ(s.SecurityLevel, 0);
  EXPECT_EQ(s.BaudRate, "");  // a remote run with no speed
  EXPECT_EQ(s.DownloadKBytes, 0);
  EXPECT_EQ(s.ParityText, "");
}

TEST_F(ChainTxtTest, NeverWrittenBack) {
  std::string bytes = fakes::ExampleFile("CHAIN.TXT");
  // Stored as raw bytes and not through Read, so the comparison at the end covers the line ends
  // too.
  t.WriteFile("CHAIN.TXT", bytes);
  s.DropFilePath = "CHAIN.TXT";
  t.door.run.commandLine = tarvel::ParseCommandLine("ZEMBROL.CFG");
  ReadChainTxt(t.door);
  // Changes a field that the file holds, so a write-back would show in the bytes.
  s.SecurityLevel = 99;
  EXPECT_EQ(t.RunToEnd([&] { session::EndDoor(t.door, "N"); }), 0);
  EXPECT_EQ(t.ReadFile("CHAIN.TXT"), bytes);
  EXPECT_FALSE(t.FileExists("TARVEL.ERR"));
}

}  // namespace
}  // namespace dropfiles
