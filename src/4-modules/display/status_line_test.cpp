// SPDX-License-Identifier: MIT
// Tests of the status line and the help page on rows 24 and 25.
#include "display/status_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "caller_session.h"
#include "dropfiles/readers.h"
#include "test_door.h"

namespace {

// Checks rows 24 and 25 cell by cell: a fixture starts a caller on a fake door, a test changes
// door state, calls ShowStatusLine or ToggleSysopHelp, and reads characters and attributes back
// from the fake video memory. GoogleTest builds a new fixture for every test, so state set in one
// test does not reach the next. Within a table-driven test the cases share one door and one
// screen, so a case draws over what the case before it left. Expected texts rest on the fixture's
// caller and a clock standing at 10:00.
constexpr std::uint8_t kBar = 0x70;        // black on light grey
constexpr std::uint8_t kNode = 0x4E;       // yellow on red
constexpr std::uint8_t kBlinkMark = 0xF0;  // blinking black on light grey

// The function keys as the door's key table words them; the page draws
// whatever line it is given.
constexpr std::string_view kFunctionKeys =
    "  F3=Print[N]  F4=Page[Y]  F5=Shell  F7=Alarm[N]  F8=Dump  F9=Display"
    "  F10=Chat";

// An 80-column row of blanks with texts placed at their columns.
std::string Row(const std::vector<std::pair<int, std::string>>& pieces) {
  // Rows and columns count from 1 as on the screen, hence the column - 1 below. Pieces are placed
  // in list order, so a later one wins where two overlap. A piece running past column 80 would
  // make the string longer than a row, and the comparison would fail.
  std::string row(80, ' ');
  for (const auto& [column, text] : pieces)
    row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  return row;
}

// A DOOR.SYS caller on node 3 at 2400 with an error-correcting modem, ten
// minutes after logon, at 10:00 by the clock.
class StatusLine : public ::testing::Test {
 protected:
  StatusLine() {
    // These values come back in the expected rows: level 20 as Sec(0)=20, 4 uploads and 12
    // downloads as Up:Dn=4:12, and logon 09:50 against 10:00 as 10 minutes used.
    fakes::StartCaller(t, {.format = dropfiles::kDoorSys,
                           .securityLevel = 20,
                           .uploads = 4,
                           .downloads = 12,
                           .node = 3,
                           .timesOn = 7,
                           .errorCorrecting = true,
                           .logonTime = "09:50"});
    // The door's cursor inside its window, to see it put back.
    t.door.state.CursorRow = 5;
    t.door.state.CursorColumn = 7;
  }
  std::string Text(int row, int column, std::size_t length) const {
    return t.ScreenRow(row).substr(static_cast<std::size_t>(column - 1),
                                   length);
  }
  std::uint8_t Attribute(int row, int column) const {
    return t.video.At(row, column).attribute;
  }

  fakes::TestDoor t;
};

TEST_F(StatusLine, DrawsBothRowsOfADoorSysCaller) {
  // Sets a known window, so that the checks after the drawing can tell it was put back.
  t.video.SetWindow(1, 23);
  display::ShowStatusLine(t.door);

  EXPECT_EQ(t.ScreenRow(24), Row({{1, "3 "},
                                  {3, "(2400E) TEST CALLER"},
                                  {34, "Zembrol1.0"},
                                  {71, " 10"},
                                  {75, "09:50"}}));
  EXPECT_EQ(t.ScreenRow(25), Row({{1, "G"},
                                  {3, "(12-20-93)  "},
                                  {15, "Sec(0)=20"},
                                  {27, "Times On= 7 "},
                                  {39, "  Up:Dn=4:12"},
                                  {60, "HOME=Help"},
                                  {71, " 60"},
                                  {75, "10:00"}}));
  // The node colour covers columns 1 and 2 of row 24; the bar colour must fill the rest of both
  // rows, blanks included.
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(Attribute(24, column), column <= 2 ? kNode : kBar) << column;
    EXPECT_EQ(Attribute(25, column), kBar) << column;
  }
  // The time accounting ran first.
  EXPECT_EQ(t.door.state.MinutesUsed, 10);
  EXPECT_EQ(t.door.state.MinutesLeft, 60);
  // The door gets its window, colour and cursor back.
  EXPECT_EQ(t.video.WindowTop(), 1);
  EXPECT_EQ(t.video.WindowBottom(), 23);
  EXPECT_EQ(t.video.Attribute(), 0x0F);
  // Row 5 and column 7 are the door's cursor position from the fixture, not where the drawing of
  // the fields ended.
  EXPECT_EQ(t.video.CursorRow(), 5);
  EXPECT_EQ(t.video.CursorColumn(), 7);
  EXPECT_TRUE(t.video.CursorVisible());
}

TEST_F(StatusLine, DoorOutputAfterwardsScrollsAboveTheSysopRows) {
  display::ShowStatusLine(t.door);
  std::string row24 = t.ScreenRow(24), row25 = t.ScreenRow(25);
  // Forty lines are more than the 23 rows above the sysop's, so the output has to scroll; a window
  // reaching below row 23 would carry the status line away.
  for (int line = 0; line < 40; ++line) t.video.PrintLine("door output");
  EXPECT_EQ(t.ScreenRow(24), row24);
  EXPECT_EQ(t.ScreenRow(25), row25);
}

TEST_F(StatusLine, ErrorCorrectionMarkOnlyOnARemoteCall) {
  struct Case {
    const char* baudRate;
    std::int16_t localMode;
    std::int16_t errorCorrecting;
    const char* shown;
  };
  // Any nonzero flag counts as error correcting, so 1 and -1 both give the E; the local case keeps
  // the flag at 1 to show that LocalMode overrides it. The user name follows directly and moves
  // with the width: column 11 after (2400E), column 10 after (2400).
  for (const Case& c :
       {Case{"2400", 0, 1, "(2400E) "}, Case{"2400", 0, -1, "(2400E) "},
        Case{"2400", 0, 0, "(2400) "}, Case{"LOCAL", 1, 1, "(LOCAL) "}}) {
    t.door.state.BaudRate = c.baudRate;
    t.door.state.LocalMode = c.localMode;
    t.door.state.ErrorCorrecting = c.errorCorrecting;
    display::ShowStatusLine(t.door);
    std::string expected = std::string(c.shown) + "TEST CALLER";
    EXPECT_EQ(Text(24, 3, expected.size()), expected) << c.baudRate;
  }
}

TEST_F(StatusLine, MinuteCountsMoveLeftAboveNineHundredNinetyNine) {
  struct Case {
    std::int16_t minutes;
    const char* columns70To73;
  };
  for (const Case& c : {Case{5, "   5"}, Case{42, "  42"}, Case{999, " 999"},
                        Case{1200, "1200"}}) {
    t.door.state.TimeLeftMinutes = c.minutes;  // MinutesLeft, row 25
    // MinutesUsed, row 24: the logon that many minutes before 10:00.
    t.door.state.LogonMinute = static_cast<std::int16_t>(600 - c.minutes);
    display::ShowStatusLine(t.door);
    // The count ends at column 73 whatever its size: 999 leaves column 70 blank, while 1200 takes
    // it.
    EXPECT_EQ(Text(25, 70, 4), c.columns70To73) << c.minutes;
    EXPECT_EQ(Text(24, 70, 4), c.columns70To73) << c.minutes;
  }
}

TEST_F(StatusLine, TimesOnFormats) {
  struct Case {
    std::int16_t timesOn;
    const char* shown;
  };
  // One-digit values get a place for the sign in front and a blank behind; from two digits on both
  // go, and from 1,000 a comma comes in. The Up:Dn field follows the value, so it starts at column
  // 41 after 7 but at 44 after 12,345.
  for (const Case& c :
       {Case{7, " 7 "}, Case{0, " 0 "}, Case{-3, "-3 "}, Case{42, "42"},
        Case{123, "123"}, Case{1234, "1,234"}, Case{12345, "12,345"}}) {
    t.door.state.TimesOn = c.timesOn;
    display::ShowStatusLine(t.door);
    std::string expected = "Times On=" + std::string(c.shown) + "  Up:Dn=4:12";
    EXPECT_EQ(Text(25, 27, expected.size()), expected) << c.timesOn;
  }
}

TEST_F(StatusLine, ProgramNameCentredButClearOfTheUserName) {
  struct Case {
    const char* userName;
    const char* name;
    const char* version;
    int column;
  };
  // The centred columns equal (79 - length) / 2 rounded down: 11 characters give 34, 10 give 34.5
  // and so 34, 4 give 37.5 and so 37. In the last case 34 would fall inside the name, which runs
  // from column 11 to 37, so the program moves right and leaves two blanks.
  for (const Case& c : {
           Case{"TEST CALLER", "Zembrol", "1.0a", 34},  // 11 characters
           Case{"TEST CALLER", "Zembrol", "1.0", 34},   // 10: 34.5 down
           Case{"TEST CALLER", "Zem", "1", 37},
           // The name ends at column 37: the program starts at 40.
           Case{"A CALLER WITH A LONGER NAME", "Zembrol", "1.0a", 40},
       }) {
    t.door.state.UserName = c.userName;
    t.door.state.ProgramName = c.name;
    t.door.state.ProgramVersion = c.version;
    display::ShowStatusLine(t.door);
    std::string program = std::string(c.name) + c.version;
    EXPECT_EQ(Text(24, c.column, program.size()), program) << c.userName;
    // A blank just before the program shows that it starts at this column and does not touch the
    // user name.
    EXPECT_EQ(Text(24, c.column - 1, 1), " ") << c.userName;
  }
}

TEST_F(StatusLine, NodeNumberBlankOnlyBelowTen) {
  t.door.state.NodeNumber = 12;
  display::ShowStatusLine(t.door);
  // A two-digit node fills both node columns, so the bracket follows without a gap, and the node
  // colour still ends at column 2.
  EXPECT_EQ(Text(24, 1, 8), "12(2400E");
  EXPECT_EQ(Attribute(24, 2), kNode);
  EXPECT_EQ(Attribute(24, 3), kBar);
}

TEST_F(StatusLine, NextCallMarkBlinksOnlyForPcboardFiles) {
  struct Case {
    std::int16_t kind;
    const char* flag;
    char shown;
    std::uint8_t attribute;
  };
  // The PCBoard kinds colour column 74 even when the flag is a blank. The DOOR.SYS case comes
  // last, so it also shows that a blinking mark from an earlier drawing is wiped.
  for (const Case& c : {Case{dropfiles::kPcboardSys, "X", 'X', kBlinkMark},
                        Case{dropfiles::kUsersSys, "N", 'N', kBlinkMark},
                        Case{dropfiles::kPcboardSys, " ", ' ', kBlinkMark},
                        Case{dropfiles::kDoorSys, "X", ' ', kBar}}) {
    t.door.state.DropFileKind = c.kind;
    t.door.state.SysopNextFlag = c.flag;
    display::ShowStatusLine(t.door);
    EXPECT_EQ(t.video.At(24, 74).character, c.shown) << c.kind << c.flag;
    EXPECT_EQ(Attribute(24, 74), c.attribute) << c.kind << c.flag;
    EXPECT_EQ(Text(24, 75, 5), "09:50");
  }
}

TEST_F(StatusLine, LongUserNameRunsOnAndIsOverwritten) {
  // 75 characters from column 11: to column 80 and on into row 25. The
  // later fields overwrite it where they meet; between them it shows.
  t.door.state.UserName = std::string(75, 'N');
  display::ShowStatusLine(t.door);
  EXPECT_EQ(Text(24, 11, 60), std::string(60, 'N'));
  // Column 74, between minutes and logon time, and column 80 belong to no field here, so the name
  // shows through.
  EXPECT_EQ(Text(24, 71, 10), " 10N09:50N");
  // The name's last five characters land in columns 1 to 5 of row 25; G and the date cover all but
  // column 2.
  EXPECT_EQ(Text(25, 1, 6), "GN(12-");
}

TEST_F(StatusLine, HelpPageForDoorSysAndForPcboardSys) {
  struct Case {
    std::int16_t kind;
    std::string row24;
  };
  // Codes 0x18 to 0x1B are the up, down, right and left arrows of the PC character set. Both texts
  // fill the row to exactly 80 columns.
  const Case cases[] = {
      {dropfiles::kDoorSys,
       "3  \x18 = Add Time     \x19 = Subtract Time     \x1a = Add Level"
       "     \x1b = Subtract Level  "},
      {dropfiles::kPcboardSys,
       "3 ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   "
       "\x1a = Level+   \x1b = Level- "},
  };
  for (const Case& c : cases) {
    t.door.state.DropFileKind = c.kind;
    // The call flips this flag, so without the reset the second case would bring back the status
    // line instead of the help page.
    t.door.state.HelpPageShown = 0;
    display::ToggleSysopHelp(t.door, kFunctionKeys);
    EXPECT_EQ(t.door.state.HelpPageShown, 1);
    EXPECT_EQ(t.ScreenRow(24), c.row24) << c.kind;
    // The key line is 79 characters long, and the blank added here makes up the 80th column.
    EXPECT_EQ(t.ScreenRow(25), std::string(kFunctionKeys) + " ") << c.kind;
    EXPECT_EQ(Attribute(24, 2), kNode);
    EXPECT_EQ(Attribute(24, 3), kBar);
    EXPECT_EQ(Attribute(25, 12), kBar);
    EXPECT_EQ(t.video.WindowBottom(), 23);
    EXPECT_EQ(t.video.CursorRow(), 5);
    EXPECT_TRUE(t.video.CursorVisible());
  }
}

TEST_F(StatusLine, HomeAgainBringsTheStatusLineBack) {
  display::ToggleSysopHelp(t.door, kFunctionKeys);
  display::ToggleSysopHelp(t.door, kFunctionKeys);
  EXPECT_EQ(t.door.state.HelpPageShown, 0);
  EXPECT_EQ(Text(24, 3, 19), "(2400E) TEST CALLER");
  EXPECT_EQ(Text(25, 60, 9), "HOME=Help");
}

TEST_F(StatusLine, LocalDisplayOffDrawsNothingButStillCounts) {
  t.door.state.LocalDisplay = 0;
  // Taken before the clock moves, so a redrawn time or count would show up as a difference.
  std::string before = t.ScreenText();
  t.clock.Advance(5 * 60 * 1000);
  display::ShowStatusLine(t.door);
  EXPECT_EQ(t.ScreenText(), before);
  // Five minutes pass, given in milliseconds, and the 60 minutes left become 55 although nothing
  // is drawn.
  EXPECT_EQ(t.door.state.MinutesLeft, 55);

  display::ToggleSysopHelp(t.door, kFunctionKeys);
  // The flag changes with the display off too, so it records which page is chosen, not what is
  // visible.
  EXPECT_EQ(t.door.state.HelpPageShown, 1);
  EXPECT_EQ(t.ScreenText(), before);
  display::ToggleSysopHelp(t.door, kFunctionKeys);
  EXPECT_EQ(t.door.state.HelpPageShown, 0);
  EXPECT_EQ(t.ScreenText(), before);
}

}  // namespace
