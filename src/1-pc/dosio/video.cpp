// SPDX-License-Identifier: MIT
// The video memory: cells, the BIOS cursor, the text window and scrolling.
#include "dosio/video.h"

#include <algorithm>

namespace dosio {
namespace {

// The bytes the printing routine acts on rather than shows: BEL, BS, TAB,
// LF and CR, as bits of a mask over the byte values below 14.
constexpr unsigned kActingBytes =
    (1u << 7) | (1u << 8) | (1u << 9) | (1u << 10) | (1u << 13);

bool Acts(unsigned char c) { return c < 14 && ((kActingBytes >> c) & 1u); }

}  // namespace

VideoMemory::VideoMemory() {
  // The cells start blank (Cell's own defaults); the rows in screen order.
  for (int row = 0; row < kScreenRows; ++row)
    rowStart_[row] = static_cast<std::uint16_t>(row * kScreenColumns);
}

std::array<Cell, kScreenCells> VideoMemory::Cells() const {
  std::array<Cell, kScreenCells> screen;
  for (int row = 1; row <= kScreenRows; ++row)
    std::copy_n(RowCells(row), kScreenColumns,
                screen.begin() + (row - 1) * kScreenColumns);
  return screen;
}

Cell& VideoMemory::At(int row, int column) {
  row = std::clamp(row, 1, kScreenRows);
  column = std::clamp(column, 1, kScreenColumns);
  ++generation_;
  return RowCells(row)[column - 1];
}

const Cell& VideoMemory::At(int row, int column) const {
  row = std::clamp(row, 1, kScreenRows);
  column = std::clamp(column, 1, kScreenColumns);
  return RowCells(row)[column - 1];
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
  bottom = std::clamp(bottom, top, kScreenRows);
  windowTop_ = top;
  windowBottom_ = bottom;
  Locate(top, 1);
}

void VideoMemory::SetAttribute(std::uint8_t attribute) {
  attribute_ = attribute;
}

void VideoMemory::SetColour(int foreground, int background) {
  attribute_ = ColourAttribute(foreground, background);
}

void VideoMemory::PutGlyphs(std::string_view glyphs) {
  // A row's stretch at a time: the cursor's column is always 1 to 80 here
  // or 81 just before a wrap, and its row 1 to 25. The generation grows by
  // one a cell, as it does through At.
  while (!glyphs.empty()) {
    if (cursorColumn_ > kScreenColumns) {
      CarriageReturn();
      LineFeed();
    }
    const std::size_t room =
        static_cast<std::size_t>(kScreenColumns - cursorColumn_ + 1);
    const std::size_t count = std::min(room, glyphs.size());
    // The attribute is read once: a store into the cells could otherwise
    // be taken to change it, and the copy could not go in wide steps.
    const std::uint8_t attribute = attribute_;
    Cell* cell = RowCells(cursorRow_) + (cursorColumn_ - 1);
    for (std::size_t i = 0; i < count; ++i)
      cell[i] = Cell{static_cast<std::uint8_t>(glyphs[i]), attribute};
    generation_ += count;
    cursorColumn_ += static_cast<int>(count);
    glyphs.remove_prefix(count);
    if (cursorColumn_ > kScreenColumns) {
      CarriageReturn();
      LineFeed();
    }
  }
}

void VideoMemory::Print(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = at;
    while (end < text.size() && !Acts(static_cast<unsigned char>(text[end])))
      ++end;
    if (end > at) PutGlyphs(text.substr(at, end - at));
    if (end == text.size()) break;
    switch (text[end]) {
      case 7:
        Bell();
        break;
      case 8:
        if (cursorColumn_ > 1) --cursorColumn_;
        break;
      case 9:
        do {
          PutGlyphs(" ");
        } while ((cursorColumn_ - 1) % 8 != 0 && cursorColumn_ != 1);
        break;
      case 10:
        LineFeed();
        break;
      case 13:
        CarriageReturn();
        break;
    }
    at = end + 1;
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
  // The window's rows are held to the screen; the generation grows by one a
  // cell, as through At.
  for (int row = windowTop_; row <= windowBottom_; ++row)
    std::fill_n(RowCells(row), kScreenColumns, Cell{' ', attribute_});
  generation_ += static_cast<std::uint64_t>(windowBottom_ - windowTop_ + 1) *
                 kScreenColumns;
  Locate(windowTop_, 1);
}

void VideoMemory::ScrollUp(int top, int bottom, std::uint8_t attribute) {
  // Rows top + 1 to bottom move up one place and the top row's storage
  // becomes the bottom row, blanked.
  top = std::clamp(top, 1, kScreenRows);
  bottom = std::clamp(bottom, 1, kScreenRows);
  if (top < bottom)
    std::rotate(rowStart_.begin() + (top - 1), rowStart_.begin() + top,
                rowStart_.begin() + bottom);
  std::fill_n(RowCells(bottom), kScreenColumns, Cell{' ', attribute});
  ++generation_;
}

void VideoMemory::Poke(int row, int column, std::uint8_t character,
                       std::uint8_t attribute) {
  At(row, column) = Cell{character, attribute};
}

void VideoMemory::PokeText(int row, int column, std::string_view text,
                           std::uint8_t attribute) {
  long cell = static_cast<long>(row - 1) * kScreenColumns + (column - 1);
  for (unsigned char c : text) {
    if (cell >= 0 && cell < kScreenCells)
      RowCells(static_cast<int>(cell / kScreenColumns) +
               1)[cell % kScreenColumns] = Cell{c, attribute};
    ++cell;
  }
  generation_ += text.size();
}

void VideoMemory::Fill(int row, int first, int last, std::uint8_t character,
                       std::uint8_t attribute) {
  // Held to the screen as Poke holds each cell: columns outside it land on
  // the row's first or last cell.
  row = std::clamp(row, 1, kScreenRows);
  first = std::clamp(first, 1, kScreenColumns);
  last = std::clamp(last, 1, kScreenColumns);
  if (first > last) return;
  std::fill_n(RowCells(row) + (first - 1), last - first + 1,
              Cell{character, attribute});
  generation_ += static_cast<std::uint64_t>(last - first + 1);
}

}  // namespace dosio
