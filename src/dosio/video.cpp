/*
 * Keeps a text screen in memory as cells of character and attribute, with rows and columns counted
 * from 1 and held to the screen's edges. Print sends control codes to the cursor methods and other
 * bytes to PutGlyph, which stores through At and wraps with CarriageReturn and LineFeed. LineFeed
 * scrolls only the window, so rows outside it keep their text. Changes to cells or cursor raise
 * generation_, which lets a reader notice that the screen may differ.
 */
#include "dosio/video.h"

#include <algorithm>

namespace dosio {

VideoMemory::VideoMemory() { cells_.fill(Cell{}); }

Cell& VideoMemory::At(int row, int column) {
  row = std::clamp(row, 1, kScreenRows);
  column = std::clamp(column, 1, kScreenColumns);
  // Counted on access, since the caller may write through the reference; the const form leaves the
  // count alone.
  ++generation_;
  return cells_[(row - 1) * kScreenColumns + (column - 1)];
}

const Cell& VideoMemory::At(int row, int column) const {
  row = std::clamp(row, 1, kScreenRows);
  column = std::clamp(column, 1, kScreenColumns);
  return cells_[(row - 1) * kScreenColumns + (column - 1)];
}

void VideoMemory::SetCursorVisible(bool visible) {
  cursorVisible_ = visible;
  ++generation_;
}

void VideoMemory::Locate(int row, int column) {
  cursorRow_ = std::clamp(row, 1, kScreenRows);
  cursorColumn_ = std::clamp(column, 1, kScreenColumns);
  ++generation_;
}

void VideoMemory::SetWindow(int top, int bottom) {
  top = std::clamp(top, 1, kScreenRows);
  // top is clamped first because it is the lower bound here: a window of 5 to 3 becomes the single
  // row 5.
  bottom = std::clamp(bottom, top, kScreenRows);
  windowTop_ = top;
  windowBottom_ = bottom;
  Locate(top, 1);
}

void VideoMemory::SetAttribute(std::uint8_t attribute) {
  attribute_ = attribute;
}

void VideoMemory::SetColour(int foreground, int background) {
  // Bit 4 of the foreground becomes bit 7 of the attribute: 30 on 1 gives 128 + 16 + 14 = 158.
  attribute_ = static_cast<std::uint8_t>((foreground & 16) * 8 +
                                         (background & 15) * 16 +
                                         (foreground & 15));
}

void VideoMemory::PutGlyph(std::uint8_t character) {
  if (cursorColumn_ > kScreenColumns) {
    CarriageReturn();
    LineFeed();
  }
  At(cursorRow_, cursorColumn_) = Cell{character, attribute_};
  ++cursorColumn_;
  if (cursorColumn_ > kScreenColumns) {
    CarriageReturn();
    LineFeed();
  }
}

void VideoMemory::Print(std::string_view text) {
  for (unsigned char c : text) {
    switch (c) {
      case 7:
        Bell();
        break;
      case 8:
        // Only the cursor moves and the glyph stays; the count at the end of Print records the
        // move.
        if (cursorColumn_ > 1) --cursorColumn_;
        break;
      case 9:
        // At least one blank is written: from column 3 six blanks lead to column 9, and from
        // column 9 eight lead to 17.
        do {
          PutGlyph(' ');
        } while ((cursorColumn_ - 1) % 8 != 0 && cursorColumn_ != 1);
        break;
      case 10:
        LineFeed();
        break;
      case 13:
        CarriageReturn();
        break;
      default:
        PutGlyph(c);
    }
  }
  ++generation_;
}

void VideoMemory::PrintLine(std::string_view text) {
  Print(text);
  CarriageReturn();
  LineFeed();
}

void VideoMemory::CarriageReturn() {
  cursorColumn_ = 1;
  ++generation_;
}

void VideoMemory::LineFeed() {
  // A cursor outside the window (the status rows) moves without scrolling.
  if (cursorRow_ == windowBottom_) {
    ScrollUp(windowTop_, windowBottom_, attribute_);
  } else if (cursorRow_ < kScreenRows) {
    ++cursorRow_;
  }
  ++generation_;
}

void VideoMemory::ClearWindow() {
  for (int row = windowTop_; row <= windowBottom_; ++row)
    for (int column = 1; column <= kScreenColumns; ++column)
      At(row, column) = Cell{' ', attribute_};
  Locate(windowTop_, 1);
}

void VideoMemory::ScrollUp(int top, int bottom, std::uint8_t attribute) {
  // The rows are whole and side by side in the cells: one move of rows
  // top + 1 to bottom, then a blank bottom row.
  top = std::clamp(top, 1, kScreenRows);
  bottom = std::clamp(bottom, 1, kScreenRows);
  auto row = [this](int number) {
    return cells_.begin() + (number - 1) * kScreenColumns;
  };
  // The rows overlap, which std::copy allows because the destination starts before the source. A
  // one-row range skips the move and is only blanked.
  if (top < bottom) std::copy(row(top + 1), row(bottom + 1), row(top));
  std::fill(row(bottom), row(bottom + 1), Cell{' ', attribute});
  ++generation_;
}

void VideoMemory::Poke(int row, int column, std::uint8_t character,
                       std::uint8_t attribute) {
  At(row, column) = Cell{character, attribute};
}

}  // namespace dosio
