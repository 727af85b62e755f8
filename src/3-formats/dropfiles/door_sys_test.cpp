// SPDX-License-Identifier: MIT
// Tests of DOOR.SYS read and written back.
#include "dropfiles/door_sys.h"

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

std::vector<std::string> Lines(const std::string& bytes) {
  return SplitLines(bytes);
}

class DoorSysTest : public ::testing::Test {
 protected:
  void Read(const std::vector<std::string>& lines) {
    t.WriteFile("DOOR.SYS", fakes::CrLfLines(lines));
    t.door.state.DropFilePath = "DOOR.SYS";
    ReadDoorSys(t.door);
  }
  std::vector<std::string> WrittenBack() {
    t.door.state.DropFileKind = kDoorSys;  // also for a state set by hand
    registry::WriteDropFileBack(t.door);
    return Lines(t.ReadFile("DOOR.SYS"));
  }
  fakes::TestDoor t;
  tarvel::DoorState& s = t.door.state;
};

TEST_F(DoorSysTest, RoundTripChangesOnlyTheMinutesLeft) {
  std::vector<std::string> lines = Lines(fakes::ExampleFile("DOOR.SYS"));
  ASSERT_EQ(lines.size(), 52u);
  Read(lines);
  s.MinutesLeft = 47;
  std::vector<std::string> back = WrittenBack();
  ASSERT_EQ(back.size(), 52u);
  for (std::size_t i = 0; i < 52; ++i) {
    if (i == 16 || i == 18) continue;
    EXPECT_EQ(back[i], lines[i]) << "line " << i + 1;
  }
  EXPECT_EQ(back[16], "12-20-93");
  EXPECT_EQ(back[18], "47");
  EXPECT_EQ(s.UploadKBytes, 250);
  EXPECT_EQ(s.DownloadKBytes, 2400);
  EXPECT_EQ(s.DropFileKind, 3);
}

TEST_F(DoorSysTest, LineConversions) {
  std::vector<std::string> lines(52, "");
  lines[0] = "COM2";
  lines[1] = "  14400 ";
  lines[5] = "y";
  lines[6] = "Y";
  lines[16] = "12/24/93";
  lines[19] = "NG";
  lines[23] = "  7";
  lines[25] = "1";
  lines[32] = "C:\\MAIN";
  lines[33] = "C:\\GEN";
  lines[37] = "Y";
  lines[43] = "14:35";
  Read(lines);
  EXPECT_EQ(s.ComPort, 2);
  EXPECT_EQ(s.BaudRate, "14400");
  EXPECT_EQ(s.LocalDisplay, 0);
  EXPECT_EQ(s.PrinterOn, -1);
  EXPECT_EQ(s.LastCallDate, "12-24-93");
  EXPECT_EQ(s.GraphicsMode, 0);
  EXPECT_EQ(s.IsSysop, 1);
  EXPECT_EQ(s.ErrorCorrecting, 1);
  EXPECT_EQ(s.LogonMinute, 875);
  std::vector<std::string> back = WrittenBack();
  EXPECT_EQ(back[16], "12-24-93");
  EXPECT_EQ(back[37], "Y");
  EXPECT_EQ(back[5], "N");
  EXPECT_EQ(back[23], "7");
  EXPECT_EQ(back.size(), 52u);
}

TEST_F(DoorSysTest, LocalPortAndGraphicsWords) {
  struct Case {
    const char* port;
    const char* graphics;
    int comPort;
    const char* baud;
    int graphicsMode;
  } cases[] = {{"COM0:", "GR", 0, "LOCAL", -1},
               {"COM1:", "7E", 1, "2400", 0},
               {"COM16", "gr", 0, "LOCAL", 0}};
  for (const Case& c : cases) {
    fakes::TestDoor u;
    std::vector<std::string> lines(52, "");
    lines[0] = c.port;
    lines[1] = "2400";
    lines[19] = c.graphics;
    u.WriteFile("DOOR.SYS", fakes::CrLfLines(lines));
    u.door.state.DropFilePath = "DOOR.SYS";
    ReadDoorSys(u.door);
    EXPECT_EQ(u.door.state.ComPort, c.comPort) << c.port;
    EXPECT_EQ(u.door.state.BaudRate, c.baud) << c.port;
    EXPECT_EQ(u.door.state.GraphicsMode, c.graphicsMode) << c.graphics;
  }
}

TEST_F(DoorSysTest, ShortFilesAndDirectories) {
  std::vector<std::string> lines = Lines(fakes::ExampleFile("DOOR.SYS"));
  lines.resize(31);
  Read(lines);
  EXPECT_EQ(s.LogonTimeText, "10:00");  // no line 44: the present time
  EXPECT_EQ(s.LogonMinute, 600);
  std::vector<std::string> back = WrittenBack();
  ASSERT_EQ(back.size(), 32u);
  EXPECT_EQ(back[31], "");

  s.MainDirectory = "C:\\MAIN";
  EXPECT_EQ(WrittenBack().size(), 33u);
  s.GenDirectory = "C:\\GEN";
  EXPECT_EQ(WrittenBack().size(), 52u);
}

TEST_F(DoorSysTest, FullFileWithBlankDirectoriesKeepsEveryLine) {
  std::vector<std::string> lines = Lines(fakes::ExampleFile("DOOR.SYS"));
  lines[32] = "";
  lines[33] = "";
  Read(lines);
  std::vector<std::string> back = WrittenBack();
  ASSERT_EQ(back.size(), 52u);
  EXPECT_EQ(back[47], "250");
  EXPECT_EQ(back[48], "2400");
  lines.resize(33);
  Read(lines);
  EXPECT_EQ(WrittenBack().size(), 33u);
}

TEST_F(DoorSysTest, EveryTruncationEndsCleanly) {
  std::string bytes = fakes::ExampleFile("DOOR.SYS");
  for (std::size_t length = 0; length <= bytes.size(); ++length) {
    fakes::TestDoor u;
    u.WriteFile("DOOR.SYS", bytes.substr(0, length));
    u.door.state.DropFilePath = "DOOR.SYS";
    int code = u.RunToEnd([&] { registry::SelectDropFile(u.door); });
    // Either read (returns) or a run-time error report (line 1 too short).
    if (code != -1) {
      EXPECT_EQ(code, 0);
      EXPECT_NE(u.ReadFile("TARVEL.ERR").find("ERROR #  5 "), std::string::npos)
          << length;
    }
  }
}

// A value too large for its field no longer ends the run with error 6: the
// field holds the nearest value it can, and the line goes back as written.
TEST_F(DoorSysTest, ValueTooLargeIsHeldAndGoesBackAsWritten) {
  std::vector<std::string> lines = Lines(fakes::ExampleFile("DOOR.SYS"));
  lines[3] = "99999";
  lines[45] = "32768";  // "always 32768", as some BBSes document it
  t.WriteFile("DOOR.SYS", fakes::CrLfLines(lines));
  s.DropFilePath = "DOOR.SYS";
  EXPECT_EQ(t.RunToEnd([&] { registry::SelectDropFile(t.door); }), -1);
  EXPECT_FALSE(t.FileExists("TARVEL.ERR"));
  EXPECT_EQ(s.NodeNumber, 32767);
  EXPECT_EQ(s.MaxDailyFiles, 32767);
  s.MinutesLeft = 45;
  std::vector<std::string> back = WrittenBack();
  EXPECT_EQ(back[3], "99999");
  EXPECT_EQ(back[45], "32768");
}

// Line 17 is rebuilt with hyphens only when it holds mm/dd/yy; any other
// text goes back as the BBS wrote it ("Never." on a first call there).
TEST_F(DoorSysTest, LastCallDatesInTheirForms) {
  struct Case {
    const char* line17;
    const char* lastCallDate;  // as the status line shows it
    const char* back;
  } cases[] = {
      {"12/24/93", "12-24-93", "12-24-93"},
      {"12-24-93", "12-24-93", "12-24-93"},
      {"Never.", "Never.", "Never."},
      {"NEVER", "NEVER", "NEVER"},
      {"", "", ""},
      {"12/24/1993", "12-24-93", "12/24/1993"},
      {"1/5/94", "1/5/94", "1/5/94"},
      {"ab/cd/ef", "ab/cd/ef", "ab/cd/ef"},
      {"12/24-93", "12/24-93", "12/24-93"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = Lines(fakes::ExampleFile("DOOR.SYS"));
    lines[16] = c.line17;
    Read(lines);
    EXPECT_EQ(s.LastCallDate, c.lastCallDate) << c.line17;
    EXPECT_EQ(WrittenBack()[16], c.back) << c.line17;
  }
}

// Lines joined with these ends, in turn: a file that mixes them.
std::string JoinedWith(const std::vector<std::string>& lines,
                       const std::vector<std::string>& ends) {
  std::string bytes;
  for (std::size_t i = 0; i < lines.size(); ++i)
    bytes += lines[i] + ends[i % ends.size()];
  return bytes;
}

// A file named DOOR.SYS that is none: its first line names no port in any
// form a BBS writes. It is error 5 at line 1, before anything of the run,
// and the file stays as it was (no local caller's run, no 32-line pad).
TEST(DoorSysPortLine, AFileThatIsNoDoorSysIsErrorFiveAtLineOne) {
  const std::string example = fakes::ExampleFile("DOOR.SYS");
  const std::string rest = example.substr(example.find('\n') + 1);
  for (std::string bytes :
       {std::string("hello"), std::string("hello\r\n"), std::string(),
        std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
        std::string("\x7f"
                    "ELF\x02\x01\x01\0\0\0",
                    10),
        "LOCAL\r\n" + rest, "COM\r\n" + rest, "COMX:\r\n" + rest,
        "COM1 19200\r\n" + rest, "Y\r\n" + rest}) {
    fakes::TestDoor t;
    t.WriteFile("DOOR.SYS", bytes);
    t.door.state.DropFilePath = "DOOR.SYS";
    EXPECT_EQ(t.RunToEnd([&] { registry::SelectDropFile(t.door); }), 0)
        << bytes;
    EXPECT_NE(t.ReadFile("TARVEL.ERR").find("ERROR #  5  in Line 1 "),
              std::string::npos)
        << bytes;
    EXPECT_EQ(t.ReadFile("DOOR.SYS"), bytes);
  }
}

// Every form of the port line that real writers use is read as before.
TEST(DoorSysPortLine, EveryWritersFormIsRead) {
  struct Case {
    const char* line1;
    int comPort;
    const char* baud;
  } cases[] = {
      {"COM1", 1, "38400"},  {"COM1:", 1, "38400"},     {"com1", 1, "38400"},
      {"com2:", 2, "38400"}, {"COM0", 0, "LOCAL"},      {"COM0:", 0, "LOCAL"},
      {"com0:", 0, "LOCAL"}, {"  COM3:  ", 3, "38400"}, {"COM 4", 4, "38400"},
      {"1", 1, "38400"},     {"0", 0, "LOCAL"},         {"COM16", 0, "LOCAL"}};
  for (const Case& c : cases) {
    fakes::TestDoor t;
    std::vector<std::string> lines = Lines(fakes::ExampleFile("DOOR.SYS"));
    lines[0] = c.line1;
    lines[1] = "38400";
    t.WriteFile("DOOR.SYS", fakes::CrLfLines(lines));
    t.door.state.DropFilePath = "DOOR.SYS";
    EXPECT_EQ(t.RunToEnd([&] { registry::SelectDropFile(t.door); }), -1)
        << c.line1;
    EXPECT_FALSE(t.FileExists("TARVEL.ERR")) << c.line1;
    EXPECT_EQ(t.door.state.ComPort, c.comPort) << c.line1;
    EXPECT_EQ(t.door.state.BaudRate, c.baud) << c.line1;
  }
}

// Each line goes back with the line end the BBS gave it, also a last line
// without one; only a changed line's text differs.
TEST_F(DoorSysTest, MixedLineEndsGoBackAsTheyCame) {
  std::vector<std::string> lines = Lines(fakes::ExampleFile("DOOR.SYS"));
  lines[16] = "12-20-93";  // the date as it goes back
  std::string bytes = JoinedWith(lines, {"\r\n", "\n", "\r\n", "\r"});
  bytes.pop_back();  // the last line, "\n" after line 52, has none
  for (bool changed : {false, true}) {
    t.WriteFile("DOOR.SYS", bytes);
    s.DropFilePath = "DOOR.SYS";
    ReadDoorSys(t.door);
    s.MinutesLeft = static_cast<std::int16_t>(s.TimeLeftMinutes - changed);
    registry::WriteDropFileBack(t.door);
    std::string expected = bytes;
    if (changed) {
      std::string line19 = "\n" + lines[18] + "\r";
      expected.replace(expected.find(line19), line19.size(),
                       "\n" + std::to_string(s.MinutesLeft) + "\r");
    }
    EXPECT_EQ(t.ReadFile("DOOR.SYS"), expected) << changed;
  }
}

// Synchronet's "DOOR.SYS (31 lines)": 31 lines and 21 empty ones. It is
// the short form: nothing after line 31 is read, and every empty line goes
// back empty (not "N" on line 38, not the time of the call on line 44).
TEST_F(DoorSysTest, ThirtyOneLinesAndEmptyOnesAreTheShortForm) {
  std::vector<std::string> lines = Lines(fakes::ExampleFile("DOOR.SYS"));
  lines[16] = "12-20-93";
  lines.resize(31);
  lines.resize(52, "");
  std::string bytes = fakes::CrLfLines(lines);
  t.WriteFile("DOOR.SYS", bytes);
  s.DropFilePath = "DOOR.SYS";
  ReadDoorSys(t.door);
  EXPECT_EQ(s.LogonTimeText, "10:00");  // the present time, for the run
  EXPECT_EQ(s.UserName, lines[9]);
  s.MinutesLeft = s.TimeLeftMinutes;
  registry::WriteDropFileBack(t.door);
  EXPECT_EQ(t.ReadFile("DOOR.SYS"), bytes);
}

// A public sample: 31 lines, a blank line and ";" comments. The comments
// are not values (line 34 is no path) and go back as they were, with no
// line added after them.
TEST_F(DoorSysTest, CommentsAfterLineThirtyOneAreTheShortForm) {
  std::vector<std::string> lines = Lines(fakes::ExampleFile("DOOR.SYS"));
  lines[16] = "12-20-93";
  lines.resize(31);
  for (const char* more : {"", "; DOOR.SYS written for the door of node 1", ";",
                           "  ; line 34 is no path", "; the end"})
    lines.push_back(more);
  std::string bytes = JoinedWith(lines, {"\r\n", "\r\n", "\n"});
  t.WriteFile("DOOR.SYS", bytes);
  s.DropFilePath = "DOOR.SYS";
  ReadDoorSys(t.door);
  EXPECT_EQ(s.BirthDate, "");
  EXPECT_EQ(s.MainDirectory, "");
  EXPECT_EQ(s.GenDirectory, "");
  EXPECT_EQ(s.DoorSysSysopName, "");
  s.MinutesLeft = s.TimeLeftMinutes;
  registry::WriteDropFileBack(t.door);
  EXPECT_EQ(t.ReadFile("DOOR.SYS"), bytes);
}

// A long file: a line the BBS left empty stays empty while the run leaves
// its field alone, and lines it did not write are not added; a field the
// run changed is written on its empty line.
TEST_F(DoorSysTest, LinesLeftEmptyOrNotWrittenStaySo) {
  std::vector<std::string> lines = Lines(fakes::ExampleFile("DOOR.SYS"));
  lines[16] = "12-20-93";
  for (std::size_t line : {6, 7, 38, 44}) lines[line - 1] = "";
  lines[7] = "   ";  // line 8 blank
  for (std::size_t count : {52u, 45u, 40u}) {
    std::vector<std::string> file(lines.begin(), lines.begin() + count);
    std::string bytes = fakes::CrLfLines(file);
    t.WriteFile("DOOR.SYS", bytes);
    s.DropFilePath = "DOOR.SYS";
    ReadDoorSys(t.door);
    EXPECT_EQ(s.LogonTimeText, "10:00") << count;
    s.MinutesLeft = s.TimeLeftMinutes;
    registry::WriteDropFileBack(t.door);
    EXPECT_EQ(t.ReadFile("DOOR.SYS"), bytes) << count;
    s.LocalDisplay = -1;  // the sysop's F9
    std::vector<std::string> back = WrittenBack();
    ASSERT_EQ(back.size(), count);
    EXPECT_EQ(back[5], "Y");
    EXPECT_EQ(back[6], "");
    EXPECT_EQ(back[7], "   ");
  }
}

TEST(DropFileSelection, ByTheEndOfThePath) {
  struct Case {
    const char* path;
    int kind;
  } cases[] = {{"C:\\BBS\\DOOR.SYS", 3},    {"C:\\BBS\\DORINFO1.DEF", 6},
               {"C:\\BBS\\DORINFO.DEF", 6}, {"X/DORINFO", 6},
               {"C:\\PCB\\PCBOARD.SYS", 1}, {"C:\\PCB\\USERS.SYS", 2},
               {"C:\\X\\CHAIN.TXT", 5},     {"C:\\X\\CALLINFO.BBS", 4},
               {"C:\\X\\SFDOORS.DAT", 7},   {"C:\\X\\GTUSER.BBS", 9},
               {"C:\\X\\TRIBBS.SYS", 10}};
  for (const Case& c : cases) {
    fakes::TestDoor t;
    t.door.state.DropFilePath = c.path;
    t.door.run.config.emplace("");
    t.RunToEnd([&] { registry::SelectDropFile(t.door); });
    EXPECT_EQ(t.door.state.DropFileKind, c.kind) << c.path;
  }
}

TEST(DropFileSelection, UserInfoReadsTheDoorSysBesideItFirst) {
  fakes::TestDoor t;
  t.door.state.DropFilePath = "X\\USERINFO.DAT";
  int code = t.RunToEnd([&] { registry::SelectDropFile(t.door); });
  EXPECT_EQ(code, 0);
  // The DOOR.SYS beside it is missing: its own report number.
  EXPECT_NE(t.ReadFile("TARVEL.ERR").find("ERROR #  53  in Line 30 "),
            std::string::npos);
  EXPECT_EQ(t.door.state.DropFilePath, "X\\DOOR.SYS");
}

TEST(DropFileSelection, GtUserTakesPortAndNodeFromTheConfiguration) {
  struct Case {
    const char* lines;
    int port;
    int node;
  } cases[] = {
      {"", 1, 1}, {"2\r\n0\r\n", 2, 1}, {"x\r\n", 1, 1}, {"3\r\n4\r\n", 3, 4}};
  for (const Case& c : cases) {
    fakes::TestDoor t;
    t.door.state.DropFilePath = "GTUSER.BBS";
    t.door.run.config.emplace(c.lines);
    t.RunToEnd([&] { registry::SelectDropFile(t.door); });
    EXPECT_EQ(t.door.state.ComPort, c.port) << c.lines;
    EXPECT_EQ(t.door.state.NodeNumber, c.node) << c.lines;
  }
}

}  // namespace
}  // namespace dropfiles
