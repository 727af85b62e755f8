// SPDX-License-Identifier: MIT
// Video memory of the emulated PC: the 80 x 25 cells of display page 0
// (character and attribute), the BIOS cursor and its visibility, the text
// window (the rows that scroll), and the current colour used by the local
// printing routines. It does no I/O: the sysop's terminal is painted from it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace dosio {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;
constexpr int kScreenCells = kScreenRows * kScreenColumns;
// The door's text window: the rows above the sysop's two status rows,
// which the caller's text scrolls in and the status line stays out of.
constexpr int kStatusRows = 2;
constexpr int kWindowRows = kScreenRows - kStatusRows;

// The attribute byte of a colour pair: foreground 0 to 15 (16 and on
// blink), background 0 to 15 (8 and on as the PC takes them).
constexpr std::uint8_t ColourAttribute(int foreground, int background) {
  return static_cast<std::uint8_t>((foreground & 16) * 8 +
                                   (background & 15) * 16 + (foreground & 15));
}

// One screen cell as the PC holds it.
struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 7;
  bool operator==(const Cell&) const = default;
};

class VideoMemory {
 public:
  VideoMemory();

  // Rows and columns count from 1.
  Cell& At(int row, int column);
  const Cell& At(int row, int column) const;
  // The whole screen, row 1 first.
  std::array<Cell, kScreenCells> Cells() const;
  // A row's 80 cells, column 1 first: valid until the next scroll.
  const Cell* Row(int row) const { return RowCells(row); }

  int CursorRow() const { return cursorRow_; }
  int CursorColumn() const { return cursorColumn_; }
  bool CursorVisible() const { return cursorVisible_; }
  void SetCursorVisible(bool visible);
  // Places the BIOS cursor; values are held to the screen.
  void Locate(int row, int column);

  int WindowTop() const { return windowTop_; }
  int WindowBottom() const { return windowBottom_; }
  // Sets the text window (the scrolling rows) and homes the cursor in it.
  void SetWindow(int top, int bottom);

  std::uint8_t Attribute() const { return attribute_; }
  void SetAttribute(std::uint8_t attribute);
  // The colour of the local printing routines: foreground 0 to 31 (16 and
  // above blink), background 0 to 7.
  void SetColour(int foreground, int background);

  // Writes each byte as a character at the cursor in the current colour,
  // whatever the byte, moving the cursor on, wrapping at column 80 and
  // scrolling inside the text window.
  void PutGlyphs(std::string_view glyphs);
  // Writes text as the local printing routine does: CR, LF, BEL, BS and TAB
  // act, every other byte (control or CP437 glyph) is shown.
  void Print(std::string_view text);
  // Print followed by a line end.
  void PrintLine(std::string_view text);
  void CarriageReturn();
  void LineFeed();
  // Fills the text window with blanks in the current colour, cursor at its top.
  void ClearWindow();
  // Scrolls the rows top..bottom up by one, the new row blank in `attribute`.
  void ScrollUp(int top, int bottom, std::uint8_t attribute);
  // Writes a character at a cell without moving the cursor.
  void Poke(int row, int column, std::uint8_t character,
            std::uint8_t attribute);
  // Writes text into the cells from (row, column) on, as a direct write to
  // video memory does: past column 80 it goes on at the start of the next
  // row, and nothing is written outside the screen. The cursor stays.
  void PokeText(int row, int column, std::string_view text,
                std::uint8_t attribute);
  // Poke of columns first to last of a row, in one fill.
  void Fill(int row, int first, int last, std::uint8_t character,
            std::uint8_t attribute);

  // The local bell: counted here, sounded by the terminal painter.
  void Bell() { ++bells_; }
  int Bells() const { return bells_; }

  // Grows on every change, so a painter knows when to repaint.
  std::uint64_t Generation() const { return generation_; }

 private:
  // A row's cells: scrolling moves the rows' places in the storage rather
  // than their cells, so a screen file that scrolls the window at every
  // line costs a row's blanking, not a copy of the window.
  Cell* RowCells(int row) { return &cells_[rowStart_[row - 1]]; }
  const Cell* RowCells(int row) const { return &cells_[rowStart_[row - 1]]; }

  std::array<Cell, kScreenCells> cells_{};
  // Where each row, 1 to 25, starts in the cells.
  std::array<std::uint16_t, kScreenRows> rowStart_{};
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorVisible_ = true;
  int windowTop_ = 1;
  int windowBottom_ = kScreenRows;
  std::uint8_t attribute_ = 7;
  int bells_ = 0;
  std::uint64_t generation_ = 0;
};

}  // namespace dosio
