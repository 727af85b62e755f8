// SPDX-License-Identifier: MIT
// The kit's small screen and DOS routines on the fake PC.
#include "dosio/routines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "test_door.h"

namespace {

using dosio::Cell;

// These tests run the screen, delay, file and DOS routines against a fake PC and read the results
// back from its screen, clock, keyboard and exit code. Each test, or each table row where the
// screen must start afresh, builds its own fake, so no state carries over. Most screen tests first
// fill the page with a marker cell, which exposes stray writes as well as missing ones. Expected
// banner dots come from the same font table the drawing routine reads, so the font has a separate
// test of its own.
bool FontDot(char character, int row, int bit) {
  return (dosio::kFont8x8[static_cast<std::uint8_t>(character)][row] &
          (0x80 >> bit)) != 0;
}

// Marks every cell, so that a test can see which cells a routine wrote.
void MarkScreen(dosio::VideoMemory& video) {
  for (int row = 1; row <= dosio::kScreenRows; ++row)
    for (int column = 1; column <= dosio::kScreenColumns; ++column)
      video.Poke(row, column, '.', 0x07);
}

TEST(FontTest, PrintableCharactersAreDistinctAndInsideTheirCell) {
  std::set<std::array<std::uint8_t, 8>> seen;
  for (int c = 33; c <= 126; ++c) {
    const auto& glyph = dosio::kFont8x8[c];
    bool dots = false;
    for (std::uint8_t bits : glyph) dots = dots || bits != 0;
    EXPECT_TRUE(dots) << "character " << c << " is blank";
    // The insert reports false when an equal glyph is already in the set, which is how a duplicate
    // shape is caught.
    EXPECT_TRUE(seen.insert(glyph).second)
        << "character " << c << " looks like another";
    // The last column stays blank, so letters side by side do not touch;
    // only the underline runs on into the next cell.
    if (c == '_') continue;
    for (std::uint8_t bits : glyph)
      EXPECT_EQ(bits & 0x01, 0) << "character " << c;
  }
  for (std::uint8_t bits : dosio::kFont8x8[' ']) EXPECT_EQ(bits, 0);
}

TEST(DrawBigTextTest, ErrorBannerWritesOnlyTheDotsOfItsLetters) {
  fakes::TestDoor pc;
  MarkScreen(pc.video);
  const std::string text = "ERROR!";
  dosio::DrawBigText(pc.door.pc, text, "#", 8, 20, 207);

  // These loops nest as DrawBigText's do: glyph row, then letter, then bit. The last dot found
  // here is therefore the last cell the routine writes, and it places the cursor on each cell
  // before poking it.
  int lastRow = 0, lastColumn = 0;
  for (int r = 0; r < 8; ++r)
    for (std::size_t i = 0; i < text.size(); ++i)
      for (int b = 0; b < 8; ++b)
        if (FontDot(text[i], r, b)) {
          lastRow = 8 + r;
          lastColumn = 20 + 8 * static_cast<int>(i) + b;
        }
  for (int row = 1; row <= dosio::kScreenRows; ++row) {
    for (int column = 1; column <= dosio::kScreenColumns; ++column) {
      bool inside = row >= 8 && row <= 15 && column >= 20 && column <= 67;
      // The bounds come first because the index into text is valid only inside the banner: six
      // letters of 8 columns from column 20 end at column 67. Column 36, for instance, gives
      // letter 2, bit 0.
      bool dot = inside &&
                 FontDot(text[(column - 20) / 8], row - 8, (column - 20) % 8);
      ASSERT_EQ(pc.video.At(row, column),
                dot ? (Cell{'#', 207}) : (Cell{'.', 0x07}))
          << "row " << row << ", column " << column;
    }
  }
  // Every letter of the banner shows.
  for (std::size_t i = 0; i < text.size(); ++i) {
    int dots = 0;
    for (int row = 8; row <= 15; ++row)
      for (int b = 0; b < 8; ++b)
        dots +=
            pc.video.At(row, 20 + 8 * static_cast<int>(i) + b).character == '#';
    EXPECT_GT(dots, 6) << "letter " << i;
  }
  EXPECT_EQ(pc.video.CursorRow(), lastRow);
  EXPECT_EQ(pc.video.CursorColumn(), lastColumn);
}

TEST(DrawBigTextTest, EmptyFillDrawsFullBlocksAndEmptyTextNothing) {
  fakes::TestDoor pc;
  MarkScreen(pc.video);
  dosio::DrawBigText(pc.door.pc, "", "#", 1, 1, 207);
  for (const Cell& cell : pc.video.Cells()) ASSERT_EQ(cell, (Cell{'.', 7}));

  dosio::DrawBigText(pc.door.pc, "I", "", 2, 1, 0x1F);
  int blocks = 0;
  for (int row = 2; row <= 9; ++row)
    for (int column = 1; column <= 8; ++column) {
      const Cell& cell = pc.video.At(row, column);
      // Comparing the two truths checks both directions: a block on every dot of the glyph and no
      // block on a blank bit.
      EXPECT_EQ(cell.character == 219, FontDot('I', row - 2, column - 1));
      if (cell.character == 219) {
        EXPECT_EQ(cell.attribute, 0x1F);
        ++blocks;
      }
    }
  EXPECT_GT(blocks, 0);
}

TEST(DrawBigTextTest, LettersPastTheScreenEdgeAreCut) {
  fakes::TestDoor pc;
  MarkScreen(pc.video);
  // The third letter would start at column 81 and the rows reach 27.
  dosio::DrawBigText(pc.door.pc, "HHH", "#", 20, 65, 7);
  for (int row = 1; row <= dosio::kScreenRows; ++row)
    for (int column = 1; column <= dosio::kScreenColumns; ++column) {
      // Rows 20 to 25 show glyph rows 0 to 5. Poke clamps positions to the screen, so a routine
      // that did not skip outside cells would pile dots into column 80, which is the blank last
      // column of the second H.
      bool dot = row >= 20 && column >= 65 &&
                 FontDot('H', row - 20, (column - 65) % 8);
      ASSERT_EQ(pc.video.At(row, column).character, dot ? '#' : '.')
          << "row " << row << ", column " << column;
    }
}

TEST(AttributeTest, MakeAndSplitAreInverse) {
  struct Case {
    int foreground, background, attribute;
  };
  // Foregrounds 16 to 31 set the top bit: 31 on 4 is 128 + 4 * 16 + 15 = 207. Splitting 207 adds
  // 16 back to its low four bits and takes bits 4 to 6 as the background.
  for (const Case& c : std::vector<Case>{{31, 4, 207},
                                         {15, 0, 15},
                                         {7, 0, 7},
                                         {16, 0, 128},
                                         {0, 7, 112},
                                         {28, 0, 140},
                                         {14, 1, 30}}) {
    int attribute = -1;
    dosio::MakeAttribute(c.foreground, c.background, attribute);
    EXPECT_EQ(attribute, c.attribute) << c.foreground << " on " << c.background;
  }
  // The 32 foregrounds and 8 backgrounds make 256 pairs, as many as a byte has values, so a round
  // trip that holds for each pair shows that no two share an attribute.
  for (int foreground = 0; foreground <= 31; ++foreground)
    for (int background = 0; background <= 7; ++background) {
      int attribute = 0, f = -1, b = -1;
      dosio::MakeAttribute(foreground, background, attribute);
      dosio::SplitAttribute(f, b, attribute);
      EXPECT_EQ(f, foreground);
      EXPECT_EQ(b, background);
    }
}

TEST(BackspaceCursorTest, BlanksTheCellBeforeTheCursor) {
  struct Case {
    int row, column;  // the cursor before
    int blankRow, blankColumn;
    int afterRow, afterColumn;  // the cursor after
  };
  // From column 1 the blank goes to column 80 of the row above, and the cursor then wraps back to
  // where it was. At 1,1 there is no earlier cell, so that cell itself is blanked and the cursor
  // ends one column on.
  for (const Case& c : std::vector<Case>{{5, 1, 4, 80, 5, 1},
                                         {1, 1, 1, 1, 1, 2},
                                         {3, 10, 3, 9, 3, 10},
                                         {23, 80, 23, 79, 23, 80}}) {
    fakes::TestDoor pc;
    // Setting the window homes the cursor, so it has to come before Locate. With the bottom at row
    // 23, the wrap from row 4 moves down without scrolling.
    pc.video.SetWindow(1, 23);
    MarkScreen(pc.video);
    pc.video.Poke(c.blankRow, c.blankColumn, 'x', 0x1E);
    // The current colour differs from the cell's 0x1E, so a blank written in the current colour
    // would be noticed.
    pc.video.SetColour(15, 0);
    pc.video.Locate(c.row, c.column);
    int row = 0, column = 0;
    dosio::BackspaceCursor(pc.door.pc, row, column);
    EXPECT_EQ(row, c.blankRow);
    EXPECT_EQ(column, c.blankColumn);
    // The blank keeps the cell's colour, as the BIOS teletype write does.
    EXPECT_EQ(pc.video.At(c.blankRow, c.blankColumn), (Cell{' ', 0x1E}));
    EXPECT_EQ(pc.video.CursorRow(), c.afterRow);
    EXPECT_EQ(pc.video.CursorColumn(), c.afterColumn);
    // Exactly one blank on the marked screen also rules out a scroll, which would blank a whole
    // row.
    int blanks = 0;
    for (const Cell& cell : pc.video.Cells()) blanks += cell.character == ' ';
    EXPECT_EQ(blanks, 1);
  }
}

TEST(CopyScreenPageTest, CopiesCellsInScreenOrder) {
  fakes::TestDoor pc;
  pc.video.Poke(1, 1, 'A', 0x1F);
  pc.video.Poke(25, 80, 'Z', 0xCF);
  std::array<std::uint16_t, 2000> buffer{};
  dosio::CopyScreenPage(pc.door.pc, buffer);
  // The attribute 0x1F is the high byte and 'A', 0x41, the low one. Row 25, column 80 lands at 24
  // * 80 + 79 = 1999, and an untouched cell reads as a space with attribute 7.
  EXPECT_EQ(buffer[0], 0x1F41);
  EXPECT_EQ(buffer[1999], 0xCF5A);
  EXPECT_EQ(buffer[1], 0x0720);
}

TEST(DelaySecondsTest, SecondsAreEighteenTicks) {
  fakes::TestDoor pc;
  std::int64_t start = pc.clock.SteadyMs();
  dosio::DelaySeconds(pc.door.pc, 0);
  EXPECT_EQ(pc.clock.SteadyMs(), start);
  dosio::DelaySeconds(pc.door.pc, 3);
  EXPECT_EQ(pc.clock.SteadyMs() - start, 3 * 989);
  // The count is unsigned: -1 is 65535 seconds.
  start = pc.clock.SteadyMs();
  dosio::DelaySeconds(pc.door.pc, -1);
  EXPECT_EQ(pc.clock.SteadyMs() - start, 65535LL * 989);
}

TEST(DelaySecondsTest, KeyEndsTheWaitThatAllowsIt) {
  fakes::TestDoor pc;
  std::int64_t start = pc.clock.SteadyMs();
  pc.console.Key("x", start + 1500);
  dosio::DelaySecondsOrKey(pc.door.pc, 5);
  // The key falls due 1500 ms into a wait of 5 * 989 ms, so the delay must wake on the key rather
  // than run to its end.
  EXPECT_EQ(pc.clock.SteadyMs() - start, 1500);
  EXPECT_FALSE(pc.console.KeyWaiting());
  // A plain delay lets the key wait.
  pc.console.Key("y");
  dosio::DelaySeconds(pc.door.pc, 1);
  EXPECT_TRUE(pc.console.KeyWaiting());
}

TEST(FileTestsTest, ExistsAndCanBeOpenedHaveOppositeSenses) {
  fakes::TestDoor pc;
  pc.WriteFile("NOWAY.TXT", "x");
  pc.MakeFolder("NODE1");
  struct Case {
    std::string name;
    int exists, canOpen;
  };
  // The explicit length 10 keeps the trailing NUL in the string; without it the constructor would
  // stop there and repeat the first case. A folder exists but cannot be opened, and a lone NUL
  // counts as an empty name.
  for (const Case& c : std::vector<Case>{
           {"NOWAY.TXT", 0, -1},
           {"noway.txt", 0, -1},
           {std::string("NOWAY.TXT\0", 10), 0, -1},
           {"NODE1", 0, 0},
           {"MISSING.TXT", -1, 0},
           {"", -1, 0},
           {std::string("\0", 1), -1, 0},
       }) {
    EXPECT_EQ(dosio::FileExistsByAttributes(pc.door.pc, c.name), c.exists)
        << testing::PrintToString(c.name);
    EXPECT_EQ(dosio::FileCanBeOpened(pc.door.pc, c.name), c.canOpen)
        << testing::PrintToString(c.name);
  }
}

TEST(FileTestsTest, CanBeOpenedCutsTheNameTo79Characters) {
  fakes::TestDoor pc;
  const std::string name79(79, 'A');
  pc.WriteFile(name79, "x");
  EXPECT_EQ(dosio::FileCanBeOpened(pc.door.pc, name79), -1);
  // The three extra characters are cut off, leaving the name of the existing file.
  EXPECT_EQ(dosio::FileCanBeOpened(pc.door.pc, name79 + "BCD"), -1);

  const std::string name80(80, 'B');
  pc.WriteFile(name80, "x");
  // The lookup uses only 79 of the 80 characters, and no file has that shorter name.
  EXPECT_EQ(dosio::FileCanBeOpened(pc.door.pc, name80), 0);
}

TEST(DosTest, ExitCodeIsTheLastOneSet) {
  fakes::TestDoor pc;
  EXPECT_EQ(pc.dos.ExitCode(), 0);
  dosio::SetExitCode(pc.door.pc, 62);
  dosio::SetExitCode(pc.door.pc, 1);
  // The later 1 replaces the larger 62, so the code is neither a maximum nor the first one set.
  EXPECT_EQ(pc.dos.ExitCode(), 1);
  dosio::SetExitCode(pc.door.pc, 0x1FF);  // only the low byte counts
  EXPECT_EQ(pc.dos.ExitCode(), 0xFF);
}

TEST(DosTest, DosOneIsReportedAsOnePointZero) {
  fakes::TestDoor pc;
  int major = -1, minor = -1;
  dosio::GetDosVersion(pc.door.pc, major, minor);
  EXPECT_EQ(major, 5);
  EXPECT_EQ(minor, 0);
  // A major version of 0 is turned into 1.0, and the minor 30 is dropped with it.
  pc.dos.major = 0;
  pc.dos.minor = 30;
  dosio::GetDosVersion(pc.door.pc, major, minor);
  EXPECT_EQ(major, 1);
  EXPECT_EQ(minor, 0);
}

}  // namespace
