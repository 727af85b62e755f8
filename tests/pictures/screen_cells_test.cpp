// SPDX-License-Identifier: MIT
// Tests of the screens of cells that the README's pictures are made from:
// a tmux capture taken back into the PC's characters and colours, the text
// form kept beside each picture, and the screen image the renderer takes.
#include "screen_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charset/cp437.h"

namespace {

using fakes::CellsFromScreenText;
using fakes::CellsFromTmuxCapture;
using fakes::ScreenCells;
using fakes::ScreenFormError;
using fakes::ScreenImage;
using fakes::ScreenText;

const dosio::Cell& CellAt(const ScreenCells& cells, int row, int column) {
  return cells[(row - 1) * dosio::kScreenColumns + column - 1];
}

// The colours of the sysop's terminal painter (eight curses colours, bold
// for a bright foreground, blink for bit 7) taken back into the PC's
// attribute byte.
TEST(TmuxCapture, ColoursAreThePainters) {
  struct Case {
    const char* sequences;
    std::uint8_t attribute;
  };
  const Case cases[] = {
      {"", 0x00},                           // the terminal's default: black
      {"\x1b[37m\x1b[40m", 0x07},           // light grey on black
      {"\x1b[33m\x1b[41m", 0x46},           // brown on red
      {"\x1b[1m\x1b[33m\x1b[41m", 0x4e},    // yellow on red
      {"\x1b[0;1m\x1b[36m", 0x0b},          // light cyan
      {"\x1b[30;47m", 0x70},                // black on light grey
      {"\x1b[34;44m", 0x11},                // the PC's blue is the terminal's 4
      {"\x1b[31;46m", 0x34},                // and its red the terminal's 1
      {"\x1b[1;5;37m", 0x8f},               // blinking white
      {"\x1b[1;5;37m\x1b[22;25m", 0x07},    // bold and blink off again
      {"\x1b[1;32m\x1b[0m", 0x00},          // all off
      {"\x1b[35;42m\x1b[39;49m", 0x00},     // default colours again
      {"\x1b[93m", 0x0e},                   // a bright colour by its own code
      {"\x1b[38;5;12m\x1b[48;5;1m", 0x49},  // the first sixteen by index
      {"\x1b[7m\x1b[32;40m", 0x20},         // reversed: green behind
  };
  for (const Case& c : cases) {
    ScreenCells cells = CellsFromTmuxCapture(std::string(c.sequences) + "A");
    EXPECT_EQ(CellAt(cells, 1, 1).character, 'A') << c.sequences;
    EXPECT_EQ(CellAt(cells, 1, 1).attribute, c.attribute) << c.sequences;
  }
}

// tmux writes a colour only where it changes, so a colour holds on from
// cell to cell and row to row; rows it left short are blank.
TEST(TmuxCapture, ColoursCarryOnAndShortRowsAreBlank) {
  ScreenCells cells =
      CellsFromTmuxCapture("\x1b[1m\x1b[36m\x1b[40mab\n\x1b[31mc\nd\n");
  EXPECT_EQ(CellAt(cells, 1, 1).attribute, 0x0b);
  EXPECT_EQ(CellAt(cells, 1, 2).attribute, 0x0b);
  EXPECT_EQ(CellAt(cells, 2, 1).character, 'c');
  EXPECT_EQ(CellAt(cells, 2, 1).attribute, 0x0c);
  EXPECT_EQ(CellAt(cells, 3, 1).attribute, 0x0c);
  EXPECT_EQ(CellAt(cells, 1, 3), (dosio::Cell{' ', 0x00}));
  EXPECT_EQ(CellAt(cells, 25, 80), (dosio::Cell{' ', 0x00}));
}

// Each glyph of the PC's character set goes back to its byte, whatever its
// UTF-8 length: the control pictures, ASCII, the house, accented letters,
// box drawing, shades, Greek; bytes 1 to 255 on rows of 80.
TEST(TmuxCapture, GlyphsGoBackToTheirCp437Bytes) {
  std::string capture;
  for (int byte = 1; byte < 256; ++byte) {
    charset::AppendUtf8(capture,
                        charset::Cp437Glyph(static_cast<std::uint8_t>(byte)));
    if (byte % 80 == 0) capture += '\n';
  }
  ScreenCells cells = CellsFromTmuxCapture(capture);
  for (int byte = 1; byte < 256; ++byte)
    EXPECT_EQ(cells[byte - 1].character, byte) << "byte " << byte;
  // A blank is the space, not the NUL that shows as one.
  EXPECT_EQ(CellAt(CellsFromTmuxCapture(" "), 1, 1).character, ' ');
}

// What the painter never sends is refused by name rather than guessed at.
TEST(TmuxCapture, RefusesWhatThePainterNeverSends) {
  struct Case {
    std::string capture;
    std::string named;
  };
  const std::vector<Case> cases = {
      {"\x1b[4mA", "(4)"},                   // underline
      {"\x1b[38;5;200mA", "(38)"},           // a colour beyond the sixteen
      {"\x1b[2JA", "not a colour"},          // an erase
      {"\x1b]0;title\x07", "not a colour"},  // a title
      {"\x1b[1;xmA", "not a colour"},
      {"A\tB", "a control character"},
      {"\xe2\x82\xac", "outside CP437"},  // the euro sign
      {"\xe2\x82", "not a UTF-8 character"},
      {std::string(81, 'x'), "wider than 80"},
      {std::string(26, '\n'), "more than 25"},
  };
  for (const Case& c : cases) {
    try {
      CellsFromTmuxCapture(c.capture);
      ADD_FAILURE() << "taken: " << c.capture;
    } catch (const ScreenFormError& error) {
      EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos)
          << error.what();
    }
  }
}

// Every character and every attribute comes back from the text form as it
// went in; a NUL cell comes back as the blank it shows as.
TEST(ScreenTextForm, KeepsEveryCharacterAndColour) {
  ScreenCells cells{};
  for (std::size_t i = 0; i < cells.size(); ++i)
    cells[i] = {static_cast<std::uint8_t>(i % 256),
                static_cast<std::uint8_t>((i / 7) % 256)};
  ScreenCells back = CellsFromScreenText(ScreenText(cells));
  for (std::size_t i = 0; i < cells.size(); ++i) {
    dosio::Cell expected = cells[i];
    if (expected.character == 0) expected.character = ' ';
    EXPECT_EQ(back[i], expected) << "cell " << i;
  }
}

TEST(ScreenTextForm, RowsAreGlyphsBetweenBarsAndRunsOfColours) {
  ScreenCells cells{};
  for (dosio::Cell& cell : cells) cell = {' ', 0x07};
  cells[0] = {0xC9, 0x0b};
  cells[1] = {'A', 0x0b};
  cells[24 * 80] = {'1', 0x4e};
  std::string text = ScreenText(cells);
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != text.npos;
       at = end + 1)
    lines.push_back(text.substr(at, end - at));
  ASSERT_EQ(lines.size(), 51u);
  EXPECT_EQ(lines[1],
            "|\xe2\x95\x94"
            "A" +
                std::string(78, ' ') + "|");
  EXPECT_EQ(lines[26], "0b*2 07*78");
  EXPECT_EQ(lines[27], "07*80");
  EXPECT_EQ(lines[50], "4e*1 07*79");
}

TEST(ScreenTextForm, RefusesAFormThatIsNotWhole) {
  ScreenCells cells{};
  for (dosio::Cell& cell : cells) cell = {'x', 0x07};
  const std::string good = ScreenText(cells);
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    std::size_t at = text.find(from);
    return text.replace(at, from.size(), to);
  };
  const std::vector<std::string> bad = {
      "",
      good.substr(good.find('\n') + 1),  // no header
      replaced("|" + std::string(80, 'x') + "|",
               "|" + std::string(79, 'x') + "|"),
      replaced("|" + std::string(80, 'x') + "|", std::string(80, 'x') + "||"),
      replaced("07*80", "07*79"),        // runs short of 80
      replaced("07*80", "07*40 07*41"),  // past 80
      replaced("07*80", "7*80"),
      replaced("07*80", "0g*80"),
      replaced("07*80", "07*0 07*80"),
      good + "07*80\n",  // a row too many
  };
  for (const std::string& text : bad)
    EXPECT_THROW(CellsFromScreenText(text), ScreenFormError) << text;
  EXPECT_NO_THROW(CellsFromScreenText(good));
}

// The screen image is the video memory's bytes, character then attribute,
// with a blinking cell given as it shows when lit.
TEST(ScreenImageBytes, AreCharacterThenAttributeWithoutBlink) {
  ScreenCells cells{};
  for (dosio::Cell& cell : cells) cell = {' ', 0x07};
  cells[0] = {'Z', 0x1e};
  cells[1] = {'E', 0x8f};
  cells.back() = {0xDB, 0x4e};
  std::string image = ScreenImage(cells);
  ASSERT_EQ(image.size(), 4000u);
  EXPECT_EQ(image.substr(0, 4), std::string("Z\x1e"
                                            "E\x0f"));
  EXPECT_EQ(image.substr(3998, 2), std::string("\xdb\x4e"));
  EXPECT_EQ(image.substr(4, 2), std::string(" \x07"));
}

}  // namespace
