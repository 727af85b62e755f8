// SPDX-License-Identifier: MIT
// Tests of TRIBBS.SYS read and written back.
#include "dropfiles/tri_bbs.h"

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

// The fixture takes lines through both directions. Read stores them with CR LF ends and calls
// ReadTriBbs directly, so values a test puts into s beforehand survive unless a line rule or the
// reader replaces them. WrittenBack writes by the registry and splits the result; index n is line
// n + 1.
class TriBbsTest : public ::testing::Test {
 protected:
  void Read(const std::vector<std::string>& lines) {
    t.WriteFile("TRIBBS.SYS", fakes::CrLfLines(lines));
    s.DropFilePath = "TRIBBS.SYS";
    ReadTriBbs(t.door);
  }
  std::vector<std::string> WrittenBack() {
    t.door.state.DropFileKind = kTriBbsSys;  // also for a state set by hand
    registry::WriteDropFileBack(t.door);
    return SplitLines(t.ReadFile("TRIBBS.SYS"));
  }
  fakes::TestDoor t;
  // A reference into t, which must therefore be declared above it.
  tarvel::DoorState& s = t.door.state;
};

TEST_F(TriBbsTest, ExampleReadsAndGoesBackUnchanged) {
  std::string bytes = fakes::ExampleFile("TRIBBS.SYS");
  ASSERT_EQ(SplitLines(bytes).size(), 18u);
  s.SysopFirstName = "Config";
  s.SysopLastName = "Name";
  t.WriteFile("TRIBBS.SYS", bytes);
  s.DropFilePath = "TRIBBS.SYS";
  ReadTriBbs(t.door);
  EXPECT_EQ(s.DropFileKind, kTriBbsSys);
  EXPECT_EQ(s.UserRecordNumber, 127);
  // Only record number 1 makes the caller the sysop.
  EXPECT_EQ(s.IsSysop, 0);
  EXPECT_EQ(s.UserName, "JOHN DOE");
  EXPECT_EQ(s.UserFirstName, "JOHN");
  EXPECT_EQ(s.SecurityLevel, 50);
  EXPECT_EQ(s.ExpertMode, "N");
  EXPECT_EQ(s.AnsiMode, -1);
  EXPECT_EQ(s.TimeLeftMinutes, 45);
  EXPECT_EQ(s.NodeNumber, 1);
  EXPECT_EQ(s.ComPort, 0);
  EXPECT_EQ(s.BaudRate, "LOCAL");
  EXPECT_EQ(s.DteRate, "LOCAL");
  EXPECT_EQ(s.TriBbsLine15, "Y");
  EXPECT_EQ(s.ErrorCorrecting, 0);
  EXPECT_EQ(s.DropFileBbsName, "Zembrol Demo BBS");
  EXPECT_EQ(s.SysopName, "Joe Sysop");
  EXPECT_EQ(s.SysopFirstName, "Joe");
  EXPECT_EQ(s.SysopLastName, "Sysop");
  EXPECT_EQ(s.LocalDisplay, -1);
  EXPECT_EQ(s.LogonTimeText, "10:00");
  // 10:00 as minutes after midnight, 10 * 60; the file has no logon line, so LogonNow supplies
  // both values.
  EXPECT_EQ(s.LogonMinute, 600);
  EXPECT_EQ(s.TimesOn, 1);
  EXPECT_EQ(s.LastCallDate, "01-01-80");
  EXPECT_EQ(s.DownloadKBytes, 0);
  EXPECT_EQ(s.UploadKBytes, 0);
  s.MinutesLeft = 45;
  registry::WriteDropFileBack(t.door);
  EXPECT_EQ(t.ReadFile("TRIBBS.SYS"), bytes);
}

TEST_F(TriBbsTest, SpeedLines) {
  struct Case {
    const char* line13;
    const char* line14;
    const char* baud;
    const char* dte;
    const char* back13;
    const char* back14;
  } cases[] = {
      {"0", "0", "LOCAL", "LOCAL", "0", "0"},
      {"2400", "0", "2400", "2400", "2400", "2400"},
      {"2400", "38400", "2400", "38400", "2400", "38400"},
      {"0", "38400", "LOCAL", "38400", "0", "38400"},
      {" 0", "0", " 0", " 0", " 0", " 0"},  // not exactly "0"
      {"", "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    fakes::TestDoor u;
    std::vector<std::string> lines =
        SplitLines(fakes::ExampleFile("TRIBBS.SYS"));
    lines[12] = c.line13;
    lines[13] = c.line14;
    u.WriteFile("TRIBBS.SYS", fakes::CrLfLines(lines));
    u.door.state.DropFilePath = "TRIBBS.SYS";
    ReadTriBbs(u.door);
    EXPECT_EQ(u.door.state.BaudRate, c.baud) << c.line13 << "/" << c.line14;
    EXPECT_EQ(u.door.state.DteRate, c.dte) << c.line13 << "/" << c.line14;
    registry::WriteDropFileBack(u.door);
    std::vector<std::string> back = SplitLines(u.ReadFile("TRIBBS.SYS"));
    EXPECT_EQ(back[12], c.back13);
    EXPECT_EQ(back[13], c.back14);
  }
}

TEST_F(TriBbsTest, LinesAreTakenAsTheyStandExceptFour) {
  std::vector<std::string> lines = SplitLines(fakes::ExampleFile("TRIBBS.SYS"));
  lines[1] = "JOHN DOE ";
  lines[2] = " pass word ";
  lines[4] = "  Y ";
  // A small y does not count as yes, so this line changes to "N" on the way back.
  lines[5] = " y ";
  lines[8] = " SPRINGFIELD";
  lines[15] = " Y ";
  lines[17] = "  Joe  Sysop ";
  Read(lines);
  EXPECT_EQ(s.UserName, "JOHN DOE ");
  EXPECT_EQ(s.UserPassword, " pass word ");
  EXPECT_EQ(s.ExpertMode, "Y");
  EXPECT_EQ(s.AnsiMode, 0);  // exact after the blanks go
  EXPECT_EQ(s.ErrorCorrecting, -1);
  // Trim takes the outer blanks only; the two between the words stay.
  EXPECT_EQ(s.SysopName, "Joe  Sysop");
  EXPECT_EQ(s.SysopFirstName, "Joe");
  // The name is split at its first blank, so the second blank begins the last name.
  EXPECT_EQ(s.SysopLastName, " Sysop");
  std::vector<std::string> back = WrittenBack();
  EXPECT_EQ(back[1], "JOHN DOE ");
  EXPECT_EQ(back[2], " pass word ");
  EXPECT_EQ(back[4], "Y");
  EXPECT_EQ(back[5], "N");
  EXPECT_EQ(back[8], " SPRINGFIELD");
  EXPECT_EQ(back[15], "Y");
  EXPECT_EQ(back[17], "Joe  Sysop");
}

TEST_F(TriBbsTest, NamesWithoutABlank) {
  std::vector<std::string> lines = SplitLines(fakes::ExampleFile("TRIBBS.SYS"));
  lines[0] = "1";
  lines[1] = "SYSOP";
  lines[17] = "Sysop";
  // These three are set before the read because a name without a blank leaves the name parts
  // alone; empty fields could not show that.
  s.UserFirstName = "kept";
  s.SysopFirstName = "Config";
  s.SysopLastName = "Name";
  Read(lines);
  EXPECT_EQ(s.IsSysop, 1);
  EXPECT_EQ(s.UserFirstName, "kept");
  EXPECT_EQ(s.SysopName, "Sysop");
  EXPECT_EQ(s.SysopFirstName, "Config");
  EXPECT_EQ(s.SysopLastName, "Name");

  // The first blank is at position 0, so the first name is replaced by an empty text, unlike the
  // name with no blank above.
  lines[1] = " LEADING BLANK";
  Read(lines);
  EXPECT_EQ(s.UserFirstName, "");  // the text before the first blank
}

// One BBS writes 19 lines, a door kit reads up to 20: the lines after the
// 18th go back as they came.
TEST_F(TriBbsTest, LongerFileKeepsItsLastLines) {
  for (std::size_t extra : {1u, 2u}) {
    std::vector<std::string> lines =
        SplitLines(fakes::ExampleFile("TRIBBS.SYS"));
    for (std::size_t i = 0; i < extra; ++i)
      lines.push_back(i == 0 ? "Y" : " line 20 ");
    Read(lines);
    s.MinutesLeft = 45;
    EXPECT_EQ(WrittenBack(), lines) << extra;
  }
}

TEST_F(TriBbsTest, ShortFileGoesBackWithEighteenLines) {
  Read({"5", "JANE ROE"});
  EXPECT_EQ(s.UserName, "JANE ROE");
  // A missing speed line reads as empty, not as "0", so this is no LOCAL logon; a short
  // SFDOORS.DAT does give LOCAL.
  EXPECT_EQ(s.BaudRate, "");
  EXPECT_EQ(s.SecurityLevel, 0);
  std::vector<std::string> back = WrittenBack();
  ASSERT_EQ(back.size(), 18u);
  EXPECT_EQ(back[0], "5");
  EXPECT_EQ(back[5], "N");
  EXPECT_EQ(back[17], "");
}

}  // namespace
}  // namespace dropfiles
