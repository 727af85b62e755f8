// SPDX-License-Identifier: MIT
// Tests of the GTUSER.BBS reader.
#include "dropfiles/gt_user.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "dropfiles/readers.h"
#include "fixtures.h"
#include "registry/drop_files.h"
#include "session/end_door.h"
#include "test_door.h"

namespace dropfiles {
namespace {

// Reads a GTUSER.BBS of this content with the clock at hh:mm.
void ReadAt(fakes::TestDoor& t, const std::string& bytes, int hour = 10,
            int minute = 0) {
  // The clock is set before the read because the reader takes the minutes since the logon off the
  // time limit. With the default 10:00, a 09:45 logon costs 15 minutes.
  t.clock.Set(hour, minute, 0);
  t.WriteFile("GTUSER.BBS", bytes);
  t.door.state.DropFilePath = "GTUSER.BBS";
  // The reader is called directly here, not through the drop-file selection, so DropFilePath has
  // to be filled in first.
  ReadGtUser(t.door);
}

TEST(GtUser, ExampleFillsTheRecord) {
  fakes::TestDoor t;
  ReadAt(t, fakes::ExampleFile("GTUSER.BBS"));
  const tarvel::DoorState& s = t.door.state;
  EXPECT_EQ(s.DropFileKind, kGtUserBbs);
  // 52 is the level of the code 'A', as the next test lists it.
  EXPECT_EQ(s.SecurityLevel, 52);
  EXPECT_EQ(s.UserFirstName, "JOHN");
  EXPECT_EQ(s.UserLastName, "DOE");
  EXPECT_EQ(s.UserName, "JOHN DOE");
  EXPECT_EQ(s.BaudRate, "LOCAL");
  EXPECT_EQ(s.LocalMode, 1);
  EXPECT_EQ(s.GraphicsMode, -1);
  EXPECT_EQ(s.LastCallDate, "12/20/93");  // unconverted
  EXPECT_EQ(s.LogonTimeText, "09:45");
  // 9 * 60 + 45: the logon as a minute of the day, the form in which it can be set against the
  // clock.
  EXPECT_EQ(s.LogonMinute, 585);
  EXPECT_EQ(s.TimeLeftMinutes, 30);  // 45 less the 15 since the logon
  EXPECT_EQ(s.IsSysop, 0);
  EXPECT_EQ(s.LocalDisplay, -1);
  EXPECT_EQ(s.DownloadKBytes, 0);
  EXPECT_EQ(s.UploadKBytes, 0);
}

// The levels run downwards as the codes go up: '0' to '9' give 62 to 53, 'A' to 'Z' 52 to 27, 'a'
// to 'z' 26 to 1. Other characters give 63. The cases take both ends of each range and characters
// just outside them, such as '/' and ':' around the digits, where an off-by-one would show.
TEST(GtUser, SecurityCodeOfTheFirstCharacter) {
  struct Case {
    char code;
    int level;
  } cases[] = {{'A', 52}, {'Z', 27}, {'a', 26}, {'z', 1},    {'0', 62},
               {'9', 53}, {'5', 57}, {'#', 63}, {'@', 63},   {'[', 63},
               {'{', 63}, {'/', 63}, {':', 63}, {'\x82', 63}};
  for (const Case& c : cases)
    EXPECT_EQ(SecurityOfGtUserCode(c.code), c.level) << c.code;
}

TEST(GtUser, ValuesByTheBlankRule) {
  struct Case {
    const char* line;
    const char* first;
    const char* last;
    const char* date;
    const char* baud;
    // In "19200,2400" the part before the comma is the DTE rate and the part after it the baud
    // rate. A speed without a comma leaves DteRate alone, so "old" is expected.
    const char* dte;
    // Only the exact word "ANSI" gives -1; "MONO" and the lower-case "ansi" leave the preset 5.
    int graphics;
    int localMode;
    // The smaller of the eighth and ninth values: "60 45" gives 45 and "30 90" gives 30.
    int timeLeft;
    // "SYS" does not count as sysop, because the match needs a blank on both sides of "SY".
    int sysop;
  } cases[] = {
      // Speed with its DTE rate, or alone (DTE left as it was).
      {"z JANE ROE X 19200,2400 ANSI 12/24/93 60 45 10:00", "JANE", "ROE",
       "12/24/93", "2400", "19200", -1, 0, 45, 0},
      {"z JANE ROE X 2400 MONO 12/24/93 60 45 10:00", "JANE", "ROE", "12/24/93",
       "2400", "old", 5, 0, 45, 0},
      {"z JANE ROE X 38400,LOCAL ansi 12/24/93 30 90 10:00", "JANE", "ROE",
       "12/24/93", "LOCAL", "38400", 5, 1, 30, 0},
      // A ";" last name is one blank.
      {"z JANE ; X 2400 ANSI 12/24/93 60 45 10:00", "JANE", " ", "12/24/93",
       "2400", "old", -1, 0, 45, 0},
      // The blank right after the sixth value is passed over.
      {"z JANE ROE X 2400 ANSI  12/24/93 60 45 10:00", "JANE", "ROE",
       "12/24/93", "2400", "old", -1, 0, 45, 0},
      // " SY " anywhere makes the caller the sysop; more values may follow.
      {"A JOE SYSOP X LOCAL ANSI 12/24/93 999 999 SY 1 10:00", "JOE", "SYSOP",
       "12/24/93", "LOCAL", "old", -1, 1, 999, 1},
      {"A JOE SYSOP X LOCAL ANSI 12/24/93 60 45 SYS 10:00", "JOE", "SYSOP",
       "12/24/93", "LOCAL", "old", -1, 1, 45, 0},
  };
  for (const Case& c : cases) {
    fakes::TestDoor t;
    // These two are preset to values no case's line supplies, so a field the reader leaves
    // untouched can be told from one it sets.
    t.door.state.DteRate = "old";
    t.door.state.GraphicsMode = 5;
    // The clock stands at its default 10:00, the logon of every case, so nothing is taken off the
    // limit.
    ReadAt(t, std::string(c.line) + "\r\n");
    const tarvel::DoorState& s = t.door.state;
    EXPECT_EQ(s.UserFirstName, c.first) << c.line;
    EXPECT_EQ(s.UserLastName, c.last) << c.line;
    EXPECT_EQ(s.UserName, std::string(c.first) + " " + c.last) << c.line;
    EXPECT_EQ(s.LastCallDate, c.date) << c.line;
    EXPECT_EQ(s.BaudRate, c.baud) << c.line;
    EXPECT_EQ(s.DteRate, c.dte) << c.line;
    EXPECT_EQ(s.GraphicsMode, c.graphics) << c.line;
    EXPECT_EQ(s.LocalMode, c.localMode) << c.line;
    EXPECT_EQ(s.TimeLeftMinutes, c.timeLeft) << c.line;
    EXPECT_EQ(s.IsSysop, c.sysop) << c.line;
  }
}

// The limit is 45, the smaller of 60 and 45. From 23:50 to 00:10 counts as 20 minutes and leaves
// 25, as 10:00 to 10:20 does. A logon in the current minute costs nothing rather than a whole day,
// and an overrun stays negative: 00:00 to 23:59 is 1439 minutes, 45 - 1439 = -1394.
TEST(GtUser, TimeLimitsAcrossMidnight) {
  struct Case {
    const char* logon;
    int hour, minute;
    int timeLeft;
  } cases[] = {{"10:00", 10, 20, 25},
               {"23:50", 0, 10, 25},
               {"00:00", 23, 59, -1394},
               {"10:20", 10, 20, 45}};
  for (const Case& c : cases) {
    fakes::TestDoor t;
    ReadAt(t, std::string("z JANE ROE X 2400 ANSI 12/24/93 60 45 ") + c.logon,
           c.hour, c.minute);
    EXPECT_EQ(t.door.state.TimeLeftMinutes, c.timeLeft) << c.logon;
  }
}

// A file without any line raises error 62, while a first line that is too short raises error 5.
// Only the first line counts: a good line after a blank one does not help. "A JOHN DOE X LOCAL
// ANSI 12/20/93 60 09:45" has eight blanks, one fewer than the nine values need.
TEST(GtUser, LinesWithoutTheNineValuesAreARunTimeErrorReport) {
  struct Case {
    const char* bytes;
    const char* logged;
  } cases[] = {
      {"", "ERROR #  62  in Line 45 "},
      {"\r\n", "ERROR #  5  in Line 45 "},
      {"    \r\nA JOHN DOE X LOCAL ANSI 12/20/93 60 45 09:45\r\n",
       "ERROR #  5  in Line 45 "},
      {"A JOHN DOE X LOCAL ANSI 12/20/93 60 09:45\r\n",
       "ERROR #  5  in Line 45 "},
      // The blank after the sixth value does not count.
      {"A JOHN DOE X LOCAL ANSI  12/20/93 60 09:45", "ERROR #  5  in Line 45 "},
      {"A\r\n", "ERROR #  5  in Line 45 "},
  };
  for (const Case& c : cases) {
    fakes::TestDoor t;
    t.WriteFile("GTUSER.BBS", c.bytes);
    t.door.state.DropFilePath = "GTUSER.BBS";
    t.door.run.config.emplace("");
    // RunToEnd gives -1 when its block returns, so 0 shows that the error ended the run inside the
    // selection.
    EXPECT_EQ(t.RunToEnd([&] { registry::SelectDropFile(t.door); }), 0)
        << c.bytes;
    EXPECT_NE(t.ReadFile("TARVEL.ERR").find(c.logged), std::string::npos)
        << c.bytes;
  }
}

TEST(GtUser, NeverWrittenBack) {
  fakes::TestDoor t;
  std::string bytes = fakes::ExampleFile("GTUSER.BBS");
  ReadAt(t, bytes);
  // The level is changed so that a write-back, if the exit made one, would have something new to
  // put in the file.
  t.door.state.SecurityLevel = 99;
  EXPECT_EQ(t.RunToEnd([&] { session::EndDoor(t.door, "N"); }), 0);
  EXPECT_EQ(t.ReadFile("GTUSER.BBS"), bytes);
  EXPECT_FALSE(t.FileExists("TARVEL.ERR"));
}

}  // namespace
}  // namespace dropfiles
