// SPDX-License-Identifier: MIT
// The local console's ANSI driver on the fake PC's video memory, with the
// door's layout: a text window of rows 1 to 23 above the two status rows.
#include "dosio/cons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_door.h"

namespace {

using dosio::Cell;

// GoogleTest builds a new fixture for each test, so screen, attribute and saved cursor never carry
// over from one test to the next. Inside a test the cases share one console, which is why the
// loops below set the cursor, colours or rows again before writing.
class ConsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int column = 1; column <= dosio::kScreenColumns; ++column) {
      // Different letters for the two rows, in a colour other than attribute 7, so that a scroll,
      // an erase or a swap of the rows shows up in ExpectStatusRowsUntouched.
      video().Poke(24, column, 'S', 0x70);
      video().Poke(25, column, 'T', 0x70);
    }
    video().SetWindow(1, 23);
  }

  dosio::VideoMemory& video() { return pc.video; }
  dosio::ConsDevice& cons() { return pc.cons; }

  // Fills rows 1 to 23 with a letter per row ('a' for row 1) in attribute 7.
  void FillWindow() {
    // Row 10 holds 'j', its neighbours 'i' and 'k', and row 23 'w'; the tests tell by the letter
    // which row was moved or erased.
    for (int row = 1; row <= 23; ++row)
      for (int column = 1; column <= dosio::kScreenColumns; ++column)
        video().Poke(row, column, static_cast<std::uint8_t>('a' + row - 1), 7);
  }

  // ScreenRow is compared for characters only, so the attributes are checked cell by cell as well.
  void ExpectStatusRowsUntouched() {
    EXPECT_EQ(pc.ScreenRow(24), std::string(80, 'S'));
    EXPECT_EQ(pc.ScreenRow(25), std::string(80, 'T'));
    for (int column = 1; column <= dosio::kScreenColumns; ++column) {
      EXPECT_EQ(video().At(24, column).attribute, 0x70);
      EXPECT_EQ(video().At(25, column).attribute, 0x70);
    }
  }

  fakes::TestDoor pc;
};

struct CursorCase {
  std::string bytes;
  int row;
  int column;
};

// A missing or zero number counts as 1: ESC [;9H goes to 1,9 and ESC [0A moves up one row. Targets
// past an edge stop there, so 99;99 ends at 23,80. The 30-digit row does not fit an int, yet it
// must stop at row 23 and leave the column after it, 5, intact.
TEST_F(ConsTest, CursorSequencesMoveAndHoldInsideTheWindow) {
  // Each case starts with the cursor at row 10, column 40.
  const std::vector<CursorCase> cases{
      {"\x1b[5;10H", 5, 10},
      {"\x1b[5;10f", 5, 10},
      {"\x1b[H", 1, 1},
      {"\x1b[7H", 7, 1},
      {"\x1b[;9H", 1, 9},
      {"\x1b[0;0H", 1, 1},
      {"\x1b[99;99H", 23, 80},
      {"\x1b[25;1H", 23, 1},
      {"\x1b[3A", 7, 40},
      {"\x1b[A", 9, 40},
      {"\x1b[0A", 9, 40},
      {"\x1b[50A", 1, 40},
      {"\x1b[2B", 12, 40},
      {"\x1b[50B", 23, 40},
      {"\x1b[5C", 10, 45},
      {"\x1b[99C", 10, 80},
      {"\x1b[4D", 10, 36},
      {"\x1b[99D", 10, 1},
      {"\x1b[s\x1b[1;1H\x1b[u", 10, 40},
      {"\x1b[12;34H\x1b[s\x1b[2J\x1b[u", 12, 34},
      {"\x1b[123456789012345678901234567890;5H", 23, 5},
  };
  for (const CursorCase& c : cases) {
    video().Locate(10, 40);
    cons().Write(c.bytes);
    EXPECT_EQ(video().CursorRow(), c.row) << testing::PrintToString(c.bytes);
    EXPECT_EQ(video().CursorColumn(), c.column)
        << testing::PrintToString(c.bytes);
  }
  ExpectStatusRowsUntouched();
}

TEST_F(ConsTest, WindowOfTheWholeScreenReachesTheStatusRows) {
  // The status line is drawn with the window widened to the whole screen.
  video().SetWindow(1, 25);
  // With the rows 1 to 23 window this same row number stops at 23; the limit must follow SetWindow
  // and not be a fixed row.
  cons().Write("\x1b[25;80H");
  EXPECT_EQ(video().CursorRow(), 25);
  EXPECT_EQ(video().CursorColumn(), 80);
}

// The attribute byte holds the foreground in bits 0 to 2, intensity in bit 3, the background in
// bits 4 to 6 and blink in bit 7. So 1;5;37;41 gives 0x80 + 0x40 + 0x08 + 0x07 = 207.
struct RenditionCase {
  std::string bytes;
  std::uint8_t attribute;
};

// Numbers apply from left to right. For 1;44;7 the attribute goes 0x07, 0x0F, 0x1F, then reverse
// swaps the two colours and leaves intensity in place: 0x79. In 1;;32 the empty number is a 0,
// which drops the bold before green is set: 0x02.
TEST_F(ConsTest, RenditionBuildsThePcAttribute) {
  // Each case starts from light grey on black (7).
  const std::vector<RenditionCase> cases{
      {"\x1b[0m", 0x07},
      {"\x1b[m", 0x07},
      {"\x1b[1m", 0x0F},
      {"\x1b[5m", 0x87},
      {"\x1b[7m", 0x70},
      {"\x1b[31m", 0x04},
      {"\x1b[34m", 0x01},
      {"\x1b[33;44m", 0x16},
      {"\x1b[1;33;44m", 0x1E},
      {"\x1b[0;36;41m", 0x43},
      {"\x1b[1;5;37;41m", 207},
      {"\x1b[1;37;40m\x1b[0m", 0x07},
      {"\x1b[1;32m\x1b[31m", 0x0C},
      {"\x1b[1;44;7m", 0x79},
      {"\x1b[4;22;39;49;38m", 0x07},
      {"\x1b[47;30m", 0x70},
      {"\x1b[1;;32m", 0x02},
  };
  for (const RenditionCase& c : cases) {
    video().SetAttribute(7);
    video().Locate(5, 1);
    // The X shows that the attribute reaches the cells written after the sequence, not just the
    // value Attribute() returns.
    cons().Write(c.bytes + "X");
    EXPECT_EQ(video().Attribute(), c.attribute)
        << testing::PrintToString(c.bytes);
    EXPECT_EQ(video().At(5, 1), (Cell{'X', c.attribute}))
        << testing::PrintToString(c.bytes);
  }
}

TEST_F(ConsTest, EraseDisplayClearsOnlyTheWindow) {
  FillWindow();
  video().Locate(10, 40);
  // Blue background on attribute 7 makes 0x17, which the erased cells must take.
  cons().Write("\x1b[44m\x1b[2J");
  for (int row = 1; row <= 23; ++row)
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(video().At(row, column), (Cell{' ', 0x17}));
  EXPECT_EQ(video().CursorRow(), 1);
  EXPECT_EQ(video().CursorColumn(), 1);
  ExpectStatusRowsUntouched();

  // A window that starts lower is homed to its own top.
  FillWindow();
  video().SetWindow(5, 23);
  video().Locate(10, 40);
  cons().Write("\x1b[2J");
  EXPECT_EQ(pc.ScreenRow(4), std::string(80, 'd'));
  EXPECT_EQ(pc.ScreenRow(5), std::string(80, ' '));
  EXPECT_EQ(video().CursorRow(), 5);
  EXPECT_EQ(video().CursorColumn(), 1);
}

TEST_F(ConsTest, PartialEraseDisplayKeepsTheCursor) {
  FillWindow();
  video().Locate(10, 40);
  cons().Write("\x1b[J");
  EXPECT_EQ(pc.ScreenRow(9), std::string(80, 'i'));
  // The cell under the cursor is erased in both directions: ESC [J leaves columns 1 to 39, and ESC
  // [1J below leaves columns 41 to 80.
  EXPECT_EQ(pc.ScreenRow(10), std::string(39, 'j') + std::string(41, ' '));
  EXPECT_EQ(pc.ScreenRow(23), std::string(80, ' '));
  EXPECT_EQ(video().CursorRow(), 10);
  EXPECT_EQ(video().CursorColumn(), 40);
  ExpectStatusRowsUntouched();

  FillWindow();
  video().Locate(10, 40);
  cons().Write("\x1b[1J");
  EXPECT_EQ(pc.ScreenRow(1), std::string(80, ' '));
  EXPECT_EQ(pc.ScreenRow(10), std::string(40, ' ') + std::string(40, 'j'));
  EXPECT_EQ(pc.ScreenRow(11), std::string(80, 'k'));
  EXPECT_EQ(video().CursorColumn(), 40);
}

TEST_F(ConsTest, EraseLineInTheCurrentAttribute) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"\x1b[K", std::string(39, 'j') + std::string(41, ' ')},
      {"\x1b[0K", std::string(39, 'j') + std::string(41, ' ')},
      {"\x1b[1K", std::string(40, ' ') + std::string(40, 'j')},
      {"\x1b[2K", std::string(80, ' ')},
      {"\x1b[5K", std::string(80, 'j')},
  };
  for (const auto& [bytes, row] : cases) {
    FillWindow();
    video().Locate(10, 40);
    // From any earlier attribute without blink, 1;33;41 gives 0x4E: red background 0x40, intensity
    // 0x08, foreground 6. Mode 5 is unknown to the driver and must erase nothing.
    cons().Write("\x1b[1;33;41m" + bytes);
    EXPECT_EQ(pc.ScreenRow(10), row) << testing::PrintToString(bytes);
    EXPECT_EQ(pc.ScreenRow(9), std::string(80, 'i'));
    EXPECT_EQ(pc.ScreenRow(11), std::string(80, 'k'));
    EXPECT_EQ(video().CursorColumn(), 40);
    for (int column = 1; column <= 80; ++column) {
      if (video().At(10, column).character == ' ') {
        EXPECT_EQ(video().At(10, column).attribute, 0x4E);
      }
    }
  }
}

TEST_F(ConsTest, ControlCharactersAct) {
  video().Locate(3, 1);
  cons().Write("abc\rX");
  EXPECT_EQ(pc.ScreenRow(3).substr(0, 3), "Xbc");

  video().Locate(4, 1);
  // Backspace moves without erasing: from column 4 back to 2, where Y replaces the b and the c
  // stays.
  cons().Write("abc\b\bY");
  EXPECT_EQ(pc.ScreenRow(4).substr(0, 3), "aYc");
  video().Locate(4, 1);
  cons().Write("\b");
  EXPECT_EQ(video().CursorColumn(), 1);

  video().Locate(5, 1);
  cons().Write("ab\nc");
  // A line feed keeps the column, so c lands in column 3 of the next row.
  EXPECT_EQ(pc.ScreenRow(6).substr(0, 3), "  c");

  video().Locate(7, 1);
  cons().Write("\t");
  // Tab stops lie eight columns apart: 1 goes to 9, and after abc column 12 goes to 17.
  EXPECT_EQ(video().CursorColumn(), 9);
  cons().Write("abc\t");
  EXPECT_EQ(video().CursorColumn(), 17);

  const int bells = video().Bells();
  video().Locate(8, 1);
  cons().Write("\a");
  EXPECT_EQ(video().Bells(), bells + 1);
  EXPECT_EQ(video().CursorColumn(), 1);
  EXPECT_EQ(video().At(8, 1).character, ' ');

  FillWindow();
  video().Locate(10, 40);
  cons().Write("\f");
  EXPECT_EQ(pc.ScreenRow(1), std::string(80, ' '));
  EXPECT_EQ(pc.ScreenRow(23), std::string(80, ' '));
  EXPECT_EQ(video().CursorRow(), 1);
  EXPECT_EQ(video().CursorColumn(), 1);
  ExpectStatusRowsUntouched();
}

TEST_F(ConsTest, TextScrollsInsideTheWindow) {
  FillWindow();
  video().Locate(23, 1);
  cons().Write("\x1b[42mlast\n");
  EXPECT_EQ(pc.ScreenRow(1), std::string(80, 'b'));
  // The line feed on row 23 scrolled the window by one: the 'a' row is gone, and row 23 with its
  // remaining 76 'w' cells now stands at 22.
  EXPECT_EQ(pc.ScreenRow(22), "last" + std::string(76, 'w'));
  EXPECT_EQ(pc.ScreenRow(23), std::string(80, ' '));
  // The new row is blank in the current attribute.
  EXPECT_EQ(video().At(23, 1).attribute, 0x27);
  EXPECT_EQ(video().CursorRow(), 23);
  ExpectStatusRowsUntouched();

  // A full row at the bottom wraps at column 80 and scrolls again.
  cons().Write("\r" + std::string(80, 'z') + "!");
  EXPECT_EQ(pc.ScreenRow(22), std::string(80, 'z'));
  EXPECT_EQ(pc.ScreenRow(23), "!" + std::string(79, ' '));
  EXPECT_EQ(video().CursorRow(), 23);
  EXPECT_EQ(video().CursorColumn(), 2);
  ExpectStatusRowsUntouched();
}

// The length 11 is given by hand, and the NUL is appended apart because it must be drawn like the
// other glyphs instead of ending the text.
TEST_F(ConsTest, ByteOutsideTheControlsIsACp437Glyph) {
  std::string glyphs{"\x80\xB0\xC9\xDB\xFF\x01\x02\x0B\x0E\x1A\x7F", 11};
  glyphs += '\0';
  video().Locate(2, 1);
  cons().Write(glyphs);
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    EXPECT_EQ(video().At(2, static_cast<int>(i) + 1).character,
              static_cast<std::uint8_t>(glyphs[i]))
        << "byte " << i;
  EXPECT_EQ(video().CursorColumn(), static_cast<int>(glyphs.size()) + 1);
}

TEST_F(ConsTest, SequenceSplitOverWritesResumes) {
  video().Locate(1, 1);
  for (std::string_view piece : {"\x1b", "[", "1", "0;2", "0", "H"})
    cons().Write(piece);
  // The 2 and the 0 came in separate writes and must still be read as 20.
  EXPECT_EQ(video().CursorRow(), 10);
  EXPECT_EQ(video().CursorColumn(), 20);

  cons().Write("ab\x1b[1;3");
  cons().Write("4mc");
  EXPECT_EQ(pc.ScreenRow(10).substr(19, 3), "abc");
  // The a was written before the sequence and keeps 7; the c after it gets blue 1 plus intensity
  // 8.
  EXPECT_EQ(video().At(10, 21).attribute, 7);
  EXPECT_EQ(video().At(10, 22).attribute, 0x09);
}

// A sequence with an unknown final byte vanishes whole, while a byte that cannot belong to one
// ends it and is then handled itself: 0xB0 is drawn, CR returns the cursor and ESC starts anew.
// Some literals are split because a following A or B would be read as another digit of the hex
// escape.
TEST_F(ConsTest, UnknownOrBrokenSequencesAreSwallowed) {
  // Each case: what the driver is given after the cursor was put at 6,1,
  // and what row 6 then starts with.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"\x1b[?25lA", "A"},
      {"\x1b[=7hA", "A"},
      {"\x1b[6nA", "A"},
      {"\x1b[2;20rA", "A"},
      {"\x1b[5ZA", "A"},
      {"\x1b[1 qA", "A"},
      {"\x1b"
       "AB",
       "AB"},
      {"\x1b\x1b[1CA", " A"},
      {"\x1b[\x1b[2CA", "  A"},
      {"\x1b[12\rA", "A"},
      {"\x1b[3\xB0"
       "A",
       "\xB0"
       "A"},
  };
  for (const auto& [bytes, shown] : cases) {
    video().SetAttribute(7);
    for (int column = 1; column <= 80; ++column)
      video().Poke(6, column, ' ', 7);
    video().Locate(6, 1);
    cons().Write(bytes);
    EXPECT_EQ(pc.ScreenRow(6), shown + std::string(80 - shown.size(), ' '))
        << testing::PrintToString(bytes);
    EXPECT_EQ(video().CursorRow(), 6) << testing::PrintToString(bytes);
    EXPECT_EQ(video().Attribute(), 7) << testing::PrintToString(bytes);
  }
}

TEST_F(ConsTest, OverlongNumberIsHeld) {
  video().Locate(4, 4);
  // Far more digits than the driver keeps: the H must still end the sequence, with the row held at
  // 23 and the missing column taken as 1.
  cons().Write("\x1b[" + std::string(100000, '9') + "H");
  EXPECT_EQ(video().CursorRow(), 23);
  EXPECT_EQ(video().CursorColumn(), 1);
  // Drawn as text, the x proves that the parser has left the sequence.
  cons().Write("x");
  EXPECT_EQ(video().At(23, 1).character, 'x');
  ExpectStatusRowsUntouched();
}

TEST_F(ConsTest, WriteLineEndsWithCarriageReturnAndLineFeed) {
  video().Locate(4, 10);
  cons().WriteLine("\x1b[1mhi");
  EXPECT_EQ(pc.ScreenRow(4).substr(9, 2), "hi");
  EXPECT_EQ(video().CursorRow(), 5);
  EXPECT_EQ(video().CursorColumn(), 1);

  // A sequence left open at the end of the line does not eat the line end.
  cons().WriteLine("\x1b[3");
  // The CR breaks off the open sequence and still acts, and the LF then moves from row 5 to 6.
  EXPECT_EQ(video().CursorRow(), 6);
  EXPECT_EQ(video().CursorColumn(), 1);
}

}  // namespace
