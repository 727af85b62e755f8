// SPDX-License-Identifier: MIT
// Scrolling the text window moves whole rows at once; it must leave the
// cells exactly as moving them one by one does: every row of the window one
// up, a blank row in the window's colour at its bottom, the rows outside
// the window (the status rows) untouched.
#include <gtest/gtest.h>

#include <array>

#include "dosio/video.h"

namespace dosio {
namespace {

// Every cell different: its character from its place, its attribute too.
void FillDistinct(VideoMemory& video) {
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column)
      video.Poke(row, column, static_cast<std::uint8_t>(row * 7 + column),
                 static_cast<std::uint8_t>(row));
}

// The cells after a scroll, moved one by one.
std::array<Cell, kScreenCells> ScrolledCellByCell(
    std::array<Cell, kScreenCells> cells, int top, int bottom,
    std::uint8_t attribute) {
  auto at = [&](int row, int column) -> Cell& {
    return cells[(row - 1) * kScreenColumns + (column - 1)];
  };
  for (int row = top; row < bottom; ++row)
    for (int column = 1; column <= kScreenColumns; ++column)
      at(row, column) = at(row + 1, column);
  for (int column = 1; column <= kScreenColumns; ++column)
    at(bottom, column) = Cell{' ', attribute};
  return cells;
}

TEST(VideoScroll, MovesTheWindowsRowsAsCellByCellWould) {
  struct Case {
    int top, bottom;
  } cases[] = {{1, 23}, {1, 25}, {1, 1}, {23, 23}, {5, 9}, {24, 25}, {2, 24}};
  for (const Case& c : cases) {
    VideoMemory video;
    FillDistinct(video);
    std::array<Cell, kScreenCells> expected =
        ScrolledCellByCell(video.Cells(), c.top, c.bottom, 0x1e);
    std::uint64_t before = video.Generation();
    video.ScrollUp(c.top, c.bottom, 0x1e);
    EXPECT_EQ(video.Cells(), expected) << c.top << "-" << c.bottom;
    EXPECT_GT(video.Generation(), before);
  }
}

TEST(VideoScroll, PrintingPastTheWindowsEndScrollsItAsBefore) {
  // 30 numbered lines through a 23-row window: rows 1 to 22 hold lines 9 to
  // 30, row 23 is the blank row the last line end scrolled in, rows 24 and
  // 25 (the status rows) keep what they had.
  VideoMemory video;
  FillDistinct(video);
  Cell status = video.At(24, 1);
  video.SetWindow(1, 23);
  video.SetColour(14, 1);
  for (int line = 1; line <= 30; ++line)
    video.PrintLine("line " + std::to_string(line));
  EXPECT_EQ(video.At(1, 6).character, '9');
  EXPECT_EQ(video.At(22, 6).character, '3');
  EXPECT_EQ(video.At(22, 7).character, '0');
  EXPECT_EQ(video.At(23, 1).character, ' ');
  EXPECT_EQ(video.At(23, 1).attribute, 0x1e);
  EXPECT_EQ(video.At(24, 1), status);
}

}  // namespace
}  // namespace dosio
