// SPDX-License-Identifier: MIT
// Tests of DORINFOx.DEF read and written back.
#include "dropfiles/dor_info.h"

#include <gtest/gtest.h>

#include <algorithm>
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

std::vector<std::string> RemoteCaller() {
  return {"MY BBS", "JOE",  "SYSOP", "COM1", "2400 BAUD,N,8,1",
          "0",      "JANE", "ROE",   "TOWN", "1",
          "20",     "45"};
}

class DorInfoTest : public ::testing::Test {
 protected:
  // Calls the reader directly rather than through registry::SelectDropFile. The name matters as
  // well as the lines, since the node comes from it, and DropFilePath stays set for WrittenBack to
  // find the file.
  void Read(const std::vector<std::string>& lines,
            const std::string& name = "DORINFO1.DEF") {
    t.WriteFile(name, fakes::CrLfLines(lines));
    s.DropFilePath = name;
    ReadDorInfo(t.door);
  }
  std::vector<std::string> WrittenBack() {
    t.door.state.DropFileKind = kDorInfoDef;  // also for a state set by hand
    registry::WriteDropFileBack(t.door);
    return SplitLines(t.ReadFile(s.DropFilePath));
  }
  fakes::TestDoor t;
  // Refers into t, so it has to be declared after it: members are initialised in order of
  // declaration.
  tarvel::DoorState& s = t.door.state;
};

TEST_F(DorInfoTest, ExampleIsALocalLogon) {
  std::vector<std::string> lines =
      SplitLines(fakes::ExampleFile("DORINFO1.DEF"));
  ASSERT_EQ(lines.size(), 12u);
  Read(lines);
  EXPECT_EQ(s.DropFileKind, kDorInfoDef);
  EXPECT_EQ(s.DropFileBbsName, "ZEMBROL DEMO BBS");
  EXPECT_EQ(s.DorInfoSysopFirstName, "JOE");
  EXPECT_EQ(s.ComPort, 0);
  EXPECT_EQ(s.LocalMode, 1);
  EXPECT_EQ(s.IsSysop, 1);
  EXPECT_EQ(s.BaudRate, "LOCAL");
  EXPECT_EQ(s.DteRate, "LOCAL");
  EXPECT_EQ(s.UserName, "JOHN DOE");
  EXPECT_EQ(s.UserCity, "SPRINGFIELD, IL");
  EXPECT_EQ(s.GraphicsMode, -1);
  EXPECT_EQ(s.SecurityLevel, 50);
  EXPECT_EQ(s.TimeLeftMinutes, 45);
  EXPECT_EQ(s.NodeNumber, 1);
  EXPECT_EQ(s.LocalDisplay, -1);
  EXPECT_EQ(s.TimesOn, 1);
  EXPECT_EQ(s.LastCallDate, "01-01-80");
  EXPECT_EQ(s.LogonTimeText, "10:00");  // the door's start
  EXPECT_EQ(s.LogonMinute, 600);
  EXPECT_EQ(s.DownloadKBytes, 0);
  EXPECT_EQ(s.UploadKBytes, 0);
  s.MinutesLeft = 45;
  std::vector<std::string> back = WrittenBack();
  ASSERT_EQ(back.size(), 12u);
  for (std::size_t i = 0; i < 10; ++i)
    EXPECT_EQ(back[i], lines[i]) << "line " << i + 1;
  EXPECT_EQ(back[10], " 50");
  EXPECT_EQ(back[11], " 45");
}

TEST_F(DorInfoTest, RemoteCallerGoesBackWithTheSameLines) {
  std::vector<std::string> lines = RemoteCaller();
  lines.push_back("-1");
  Read(lines);
  EXPECT_EQ(s.ComPort, 1);
  EXPECT_EQ(s.BaudRate, "2400");
  EXPECT_EQ(s.DteRate, "2400");
  EXPECT_EQ(s.LocalMode, 0);
  EXPECT_EQ(s.IsSysop, 0);
  EXPECT_EQ(s.DorInfoLine13, "-1");
  // A minus sign takes the place of the leading blank: -3 gives "-3", while 21 gives " 21".
  s.MinutesLeft = -3;
  s.SecurityLevel = 21;
  std::vector<std::string> back = WrittenBack();
  ASSERT_EQ(back.size(), 13u);
  EXPECT_EQ(back[3], "COM1");
  EXPECT_EQ(back[4], "2400 BAUD,N,8,1");
  EXPECT_EQ(back[10], " 21");
  EXPECT_EQ(back[11], "-3");
  EXPECT_EQ(back[12], "-1");
}

// The digit is the 8th of the last 12 characters. In "RBBS\\DORINFO.DEF" those are
// "\\DORINFO.DEF", whose 8th is "O", no number, so the node is 1. "DORINFO" has no 8th character,
// and the 0 of DORINFO0 is raised to 1.
TEST_F(DorInfoTest, NodeFromTheFileName) {
  struct Case {
    const char* path;
    int node;
  } cases[] = {{"DORINFO1.DEF", 1},      {"RBBS\\DORINFO3.DEF", 3},
               {"RBBS\\DORINFO.DEF", 1}, {"NODE2/DORINFO0.DEF", 1},
               {"DORINFOA.DEF", 1},      {"DORINFO", 1},
               {"X\\DORINFO9.DEF", 9}};
  for (const Case& c : cases) {
    fakes::TestDoor u;
    std::string file = c.path;
    std::replace(file.begin(), file.end(), '\\', '/');
    u.WriteFile(file, fakes::CrLfLines(RemoteCaller()));
    u.door.state.DropFilePath = c.path;
    ReadDorInfo(u.door);
    EXPECT_EQ(u.door.state.NodeNumber, c.node) << c.path;
  }
}

TEST_F(DorInfoTest, PortSpeedAndGraphicsLines) {
  // Ports outside 1 to 15 make the logon local, so COM16 ends with port 0 and speed LOCAL. Only a
  // graphics line of exactly "0" turns graphics off; "2", "GR" and an empty line all give -1.
  struct Case {
    const char* port;
    const char* speed;
    const char* graphics;
    const char* baud;
    int comPort;
    int localMode;
    int graphicsMode;
  } cases[] = {
      {"COM2", "19200 BAUD,N,8,1", "0", "19200", 2, 0, 0},
      {"COM0", "0 BAUD,N,8,1", "2", "LOCAL", 0, 1, -1},
      {"COM1", "9600", "", "", 1, 0, -1},  // no blank: the speed stays
      {"COM16", "2400 BAUD", "1", "LOCAL", 0, 1, -1},
      {"COM3:", "38400 BAUD,N,8,1", "GR", "38400", 3, 0, -1},
  };
  for (const Case& c : cases) {
    // A new door for each case: the rule for a remote port clears LocalMode but not IsSysop, so a
    // local case would leave its 1 to the next.
    fakes::TestDoor u;
    std::vector<std::string> lines = RemoteCaller();
    lines[3] = c.port;
    lines[4] = c.speed;
    lines[9] = c.graphics;
    u.WriteFile("DORINFO1.DEF", fakes::CrLfLines(lines));
    u.door.state.DropFilePath = "DORINFO1.DEF";
    ReadDorInfo(u.door);
    const tarvel::DoorState& r = u.door.state;
    EXPECT_EQ(r.BaudRate, c.baud) << c.port << " " << c.speed;
    EXPECT_EQ(r.ComPort, c.comPort) << c.port;
    EXPECT_EQ(r.LocalMode, c.localMode) << c.port;
    EXPECT_EQ(r.IsSysop, c.localMode) << c.port;
    EXPECT_EQ(r.GraphicsMode, c.graphicsMode) << c.graphics;
    registry::WriteDropFileBack(u.door);
    std::vector<std::string> back = SplitLines(u.ReadFile("DORINFO1.DEF"));
    // A local logon goes back as COM0 whatever port was read, COM16 included. The speed line is
    // kept whole apart from BaudRate, so it returns unchanged even when the speed became LOCAL.
    EXPECT_EQ(back[3], c.localMode == 1 ? "COM0" : c.port);
    EXPECT_EQ(back[4], c.speed);
    EXPECT_EQ(back[9], c.graphics);
  }
}

TEST_F(DorInfoTest, ShortFiles) {
  std::vector<std::string> lines = RemoteCaller();
  lines.resize(9);
  Read(lines);
  EXPECT_EQ(s.GraphicsMode, -1);  // an empty line 10 is graphics on
  EXPECT_EQ(s.TimeLeftMinutes, 0);
  EXPECT_EQ(WrittenBack().size(), 12u);

  lines.resize(3);
  t.WriteFile("DORINFO1.DEF", fakes::CrLfLines(lines));
  EXPECT_EQ(t.RunToEnd([&] { registry::SelectDropFile(t.door); }), 0);
  EXPECT_NE(t.ReadFile("TARVEL.ERR").find("ERROR #  5  in Line 4 "),
            std::string::npos);
}

}  // namespace
}  // namespace dropfiles
