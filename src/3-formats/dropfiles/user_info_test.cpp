// SPDX-License-Identifier: MIT
// Tests of USERINFO.DAT read (with the DOOR.SYS beside it) and written back.
#include "dropfiles/user_info.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "dropfiles/readers.h"
#include "dropfiles/writers.h"
#include "fixtures.h"
#include "registry/drop_files.h"
#include "session/end_door.h"
#include "tarvel/line_file.h"
#include "test_door.h"

namespace dropfiles {

using tarvel::SplitLines;

namespace {

// The DOOR.SYS the BBS writes beside USERINFO.DAT: a remote caller on COM1,
// so that every value USERINFO.DAT replaces is seen to be replaced.
std::string PartnerDoorSys() {
  // All 52 lines start empty, and the index is the line number less one. The name, speed and alias
  // differ from those in USERINFO.DAT, so a value left over from here would show; the port and the
  // two counters have no line there and must survive.
  std::vector<std::string> lines(52, "");
  lines[0] = "COM1:";
  lines[1] = "38400";
  lines[3] = "1";
  lines[9] = "DOOR SYS NAME";
  lines[18] = "99";
  lines[35] = "DOORALIAS";
  lines[37] = "Y";
  lines[42] = "01/01/93";
  lines[43] = "08:00";
  lines[47] = "1000";
  lines[48] = "3000";
  return fakes::CrLfLines(lines);
}

class UserInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.WriteFile("BBS/DOOR.SYS", PartnerDoorSys());
    s.DropFilePath = "BBS\\USERINFO.DAT";
  }
  // Selects USERINFO.DAT as start-up does, with the DOOR.SYS beside it.
  void Select(const std::string& bytes) {
    t.WriteFile("BBS/USERINFO.DAT", bytes);
    registry::SelectDropFile(t.door);
  }
  fakes::TestDoor t;
  tarvel::DoorState& s = t.door.state;
};

TEST_F(UserInfoTest, ReplacesTheDoorSysValuesAndGoesBackUnchanged) {
  std::string bytes = fakes::ExampleFile("USERINFO.DAT");
  ASSERT_EQ(SplitLines(bytes).size(), 19u);
  Select(bytes);
  EXPECT_EQ(s.DropFileKind, kUserInfoDat);
  EXPECT_EQ(s.DropFilePath, "BBS\\USERINFO.DAT");
  EXPECT_EQ(s.UserName, "JOHN DOE");
  EXPECT_EQ(s.BaudRate, "LOCAL");
  EXPECT_EQ(s.ComPort, 1);  // from DOOR.SYS; start-up goes by the speed
  EXPECT_EQ(s.ErrorCorrecting, 0);
  EXPECT_EQ(s.LogonTimeText, "09:45");
  EXPECT_EQ(s.LogonMinute, 585);
  EXPECT_EQ(s.TimeLeftMinutes, 45);
  EXPECT_EQ(s.UserAlias, "JD");
  EXPECT_EQ(s.LastNewFilesScan, "12/19/93");
  EXPECT_EQ(s.UserInfoLine12, "MEMBER");
  EXPECT_EQ(s.LastConference, 0);
  EXPECT_EQ(s.UserInfoLine11, 24);
  EXPECT_EQ(s.UserInfoLine16, "N");
  // The counters are the DOOR.SYS ones.
  EXPECT_EQ(s.UploadKBytes, 1000);
  EXPECT_EQ(s.DownloadKBytes, 3000);

  s.MinutesLeft = 45;
  s.LocalMode = 1;
  // The write-back is part of ending the door; no separate call is made here.
  EXPECT_EQ(t.RunToEnd([&] { session::EndDoor(t.door, "N"); }), 0);
  EXPECT_EQ(t.ReadFile("BBS/USERINFO.DAT"), bytes);
  // Only USERINFO.DAT is written, even though values from both files were read.
  EXPECT_EQ(t.ReadFile("BBS/DOOR.SYS"), PartnerDoorSys());
}

TEST_F(UserInfoTest, ErrorCorrectingWord) {
  struct Case {
    const char* line5;
    int flag;
    const char* back;
  } cases[] = {{"Y", 1, "Y"},
               {"y", 0, "N"},
               {"N", 0, "N"},
               {"", 0, "N"},
               {"YES", 0, "N"}};
  for (const Case& c : cases) {
    fakes::TestDoor u;
    std::vector<std::string> lines =
        SplitLines(fakes::ExampleFile("USERINFO.DAT"));
    lines[4] = c.line5;
    u.WriteFile("USERINFO.DAT", fakes::CrLfLines(lines));
    u.door.state.DropFilePath = "USERINFO.DAT";
    u.door.state.ErrorCorrecting = 1;  // as the DOOR.SYS beside it said
    ReadUserInfo(u.door);
    EXPECT_EQ(u.door.state.ErrorCorrecting, c.flag) << c.line5;
    registry::WriteDropFileBack(u.door);
    EXPECT_EQ(SplitLines(u.ReadFile("USERINFO.DAT"))[4], c.back);
  }
}

TEST_F(UserInfoTest, HangUpMarksLine16AndExitsWithOne) {
  std::string bytes = fakes::ExampleFile("USERINFO.DAT");
  Select(bytes);
  s.LocalMode = 1;
  s.MinutesLeft = 40;
  // Hanging up ends the run with 1, where the "N" exit gives 0.
  EXPECT_EQ(t.RunToEnd([&] { session::EndDoor(t.door, "G"); }), 1);
  std::vector<std::string> back = SplitLines(t.ReadFile("BBS/USERINFO.DAT"));
  std::vector<std::string> lines = SplitLines(bytes);
  ASSERT_EQ(back.size(), 19u);
  for (std::size_t i = 0; i < 19; ++i) {
    if (i == 7 || i == 15) continue;
    EXPECT_EQ(back[i], lines[i]) << "line " << i + 1;
  }
  EXPECT_EQ(back[7], "40");
  EXPECT_EQ(back[15], "Y");
  EXPECT_EQ(t.ReadFile("BBS/DOOR.SYS"), PartnerDoorSys());
}

TEST_F(UserInfoTest, ShortFileGoesBackWithNineteenLines) {
  Select("JANE ROE\r\n2400\r\n");
  EXPECT_EQ(s.UserName, "JANE ROE");
  EXPECT_EQ(s.BaudRate, "2400");
  EXPECT_EQ(s.LogonTimeText, "");
  EXPECT_EQ(s.UserAlias, "");  // replaced, also by an empty line
  // No line of USERINFO.DAT carries this counter, so the DOOR.SYS value stays.
  EXPECT_EQ(s.DownloadKBytes, 3000);
  registry::WriteDropFileBack(t.door);
  std::vector<std::string> back = SplitLines(t.ReadFile("BBS/USERINFO.DAT"));
  ASSERT_EQ(back.size(), 19u);
  EXPECT_EQ(back[4], "N");
  // A number line read as empty holds 0 and is written as "0"; text lines such as the last one
  // stay empty.
  EXPECT_EQ(back[9], "0");
  EXPECT_EQ(back[18], "");
}

TEST_F(UserInfoTest, MissingFileIsReportSeventyFive) {
  // Select is not called, so only DOOR.SYS exists. The run still ends with 0; the failure shows in
  // TARVEL.ERR alone.
  EXPECT_EQ(t.RunToEnd([&] { registry::SelectDropFile(t.door); }), 0);
  // Error 53 is BASIC's "File not found", and 75 is kUserInfoReport. The blanks are part of the
  // text searched for.
  EXPECT_NE(t.ReadFile("TARVEL.ERR").find("ERROR #  53  in Line 75 "),
            std::string::npos);
}

}  // namespace
}  // namespace dropfiles
