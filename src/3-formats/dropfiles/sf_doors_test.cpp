// SPDX-License-Identifier: MIT
// Tests of SFDOORS.DAT read and written back.
#include "dropfiles/sf_doors.h"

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

// The fixture takes lines through both directions. Read stores them with CR LF ends, points
// DropFilePath at the file and calls ReadSfDoors directly, past the selection. WrittenBack goes
// through the registry, which picks the format by DropFileKind, and splits the stored file so that
// index n is line n + 1.
class SfDoorsTest : public ::testing::Test {
 protected:
  void Read(const std::vector<std::string>& lines) {
    t.WriteFile("SFDOORS.DAT", fakes::CrLfLines(lines));
    s.DropFilePath = "SFDOORS.DAT";
    ReadSfDoors(t.door);
  }
  std::vector<std::string> WrittenBack() {
    t.door.state.DropFileKind = kSfDoorsDat;  // also for a state set by hand
    registry::WriteDropFileBack(t.door);
    return SplitLines(t.ReadFile("SFDOORS.DAT"));
  }
  fakes::TestDoor t;
  // Bound to the door inside t, so t has to be declared first: members are built in the order they
  // stand.
  tarvel::DoorState& s = t.door.state;
};

TEST_F(SfDoorsTest, ExampleReadsAndGoesBackUnchanged) {
  std::string bytes = fakes::ExampleFile("SFDOORS.DAT");
  ASSERT_EQ(SplitLines(bytes).size(), 32u);
  t.WriteFile("SFDOORS.DAT", bytes);
  s.DropFilePath = "SFDOORS.DAT";
  ReadSfDoors(t.door);
  EXPECT_EQ(s.DropFileKind, kSfDoorsDat);
  EXPECT_EQ(s.UserName, "JOHN DOE");
  EXPECT_EQ(s.UserFirstName, "JOHN");
  EXPECT_EQ(s.BaudRate, "LOCAL");
  EXPECT_EQ(s.TimeLeftMinutes, 45);
  EXPECT_EQ(s.AnsiMode, -1);
  EXPECT_EQ(s.GraphicsMode, -1);
  EXPECT_EQ(s.SecurityLevel, 50);
  EXPECT_EQ(s.TimeAllowedMinutes, 60);
  EXPECT_EQ(s.LogonSeconds, 35100);
  // 35100 / 3600 is 9, and the 2700 seconds over are 45 minutes.
  EXPECT_EQ(s.LogonTimeText, "9:45");
  EXPECT_EQ(s.LogonMinute, 600);  // from the clock: the file's is seconds
  EXPECT_EQ(s.LastCallDate, "12-24-93");
  EXPECT_EQ(s.TimesOn, 1);
  EXPECT_EQ(s.SfDoorsLine16, 900);
  EXPECT_EQ(s.ErrorCorrecting, 0);
  EXPECT_EQ(s.NodeNumber, 1);
  EXPECT_EQ(s.UploadKBytes, 1000);
  EXPECT_EQ(s.DownloadKBytes, 3000);
  EXPECT_EQ(s.UserCity, "SPRINGFIELD, IL");
  EXPECT_EQ(s.LocalDisplay, -1);
  s.MinutesLeft = 45;
  registry::WriteDropFileBack(t.door);
  EXPECT_EQ(t.ReadFile("SFDOORS.DAT"), bytes);
}

TEST_F(SfDoorsTest, LineConversions) {
  struct Case {
    const char* line5;
    const char* line10;
    const char* line15;
    const char* line16;
    const char* line21;
    const char* baud;
    int ansi;
    const char* logon;
    int line16Held;
    int errorCorrecting;
    const char* back5;
    const char* back16;
    const char* back21;
  } cases[] = {
      {"0", "FALSE", "33300", "30", "True", "LOCAL", 0, "9:15", 1800, 1, "0",
       "30", "TRUE"},
      {"LOCAL", "true", "32700", "0.5", "FALSE", "LOCAL", -1, "9:5", 30, 0, "0",
       "0", "FALSE"},
      {"14400", "TRUE", "0", "", "yes", "14400", -1, "0:0", 0, 0, "14400", "0",
       "FALSE"},
      {"", "", "86399", "2.5", "TRUE ", "LOCAL", 0, "23:59", 150, 1, "0", "2",
       "TRUE"},
  };
  for (const Case& c : cases) {
    fakes::TestDoor u;
    std::vector<std::string> lines =
        SplitLines(fakes::ExampleFile("SFDOORS.DAT"));
    lines[4] = c.line5;
    lines[9] = c.line10;
    lines[14] = c.line15;
    lines[15] = c.line16;
    lines[20] = c.line21;
    u.WriteFile("SFDOORS.DAT", fakes::CrLfLines(lines));
    u.door.state.DropFilePath = "SFDOORS.DAT";
    ReadSfDoors(u.door);
    const tarvel::DoorState& r = u.door.state;
    EXPECT_EQ(r.BaudRate, c.baud) << c.line5;
    EXPECT_EQ(r.AnsiMode, c.ansi) << c.line10;
    // One word sets both flags, so one column serves for the two.
    EXPECT_EQ(r.GraphicsMode, c.ansi) << c.line10;
    EXPECT_EQ(r.LogonTimeText, c.logon) << c.line15;
    EXPECT_EQ(r.SfDoorsLine16, c.line16Held) << c.line16;
    EXPECT_EQ(r.ErrorCorrecting, c.errorCorrecting) << c.line21;
    registry::WriteDropFileBack(u.door);
    std::vector<std::string> back = SplitLines(u.ReadFile("SFDOORS.DAT"));
    EXPECT_EQ(back[4], c.back5);
    EXPECT_EQ(back[9], c.line10);  // as read
    EXPECT_EQ(back[15], c.back16);
    EXPECT_EQ(back[20], c.back21);
  }
}

TEST_F(SfDoorsTest, ErrorCorrectingAlreadyOnStaysOn) {
  std::vector<std::string> lines =
      SplitLines(fakes::ExampleFile("SFDOORS.DAT"));
  s.ErrorCorrecting = 1;
  Read(lines);  // line 21 FALSE leaves it
  // The writer goes by the flag held, so the file that said FALSE comes back saying TRUE.
  EXPECT_EQ(WrittenBack()[20], "TRUE");
}

TEST_F(SfDoorsTest, OptionalLine33) {
  std::vector<std::string> lines =
      SplitLines(fakes::ExampleFile("SFDOORS.DAT"));
  // Makes the file 33 lines long with the last one empty; the entry is filled further down.
  lines.push_back("");
  s.DorInfoLine13 = "kept";
  Read(lines);
  EXPECT_EQ(s.DorInfoLine13, "kept");
  // With the field empty SfDoorsLinesToWrite asks for 32 lines, although the file read had 33.
  s.DorInfoLine13.clear();
  EXPECT_EQ(WrittenBack().size(), 32u);

  lines[32] = "C:\\SF\\DOORS";
  Read(lines);
  std::vector<std::string> back = WrittenBack();
  ASSERT_EQ(back.size(), 33u);
  EXPECT_EQ(back[32], "C:\\SF\\DOORS");
}

TEST_F(SfDoorsTest, ShortFileIsALocalRunWithEmptyLines) {
  Read({"5", "JANE ROE"});
  EXPECT_EQ(s.BaudRate, "LOCAL");
  EXPECT_EQ(s.UserName, "JANE ROE");
  EXPECT_EQ(s.LogonTimeText, "0:0");
  EXPECT_EQ(s.DownloadKBytes, 0);
  std::vector<std::string> back = WrittenBack();
  // The writer fills the file up to the required 32 lines, with defaults such as "0" and "FALSE"
  // where a rule makes its text from the state.
  ASSERT_EQ(back.size(), 32u);
  EXPECT_EQ(back[4], "0");
  EXPECT_EQ(back[20], "FALSE");
  EXPECT_EQ(back[31], "");
}

}  // namespace
}  // namespace dropfiles
