// SPDX-License-Identifier: MIT
// An 80 x 25 screen of cells, each a CP437 character and a PC attribute as
// the video memory holds them, taken from what a terminal showed: the
// caller's terminal fed with the bytes the door sent on the link, or the
// sysop's terminal as tmux captured it with its colours. The README's
// pictures are made from such screens, and each is kept beside its picture
// in a small text form, so that a check can tell whether the door still
// shows what the picture shows without comparing images.
//
// The text form is one header line, then 25 lines of characters, each row's
// 80 glyphs (UTF-8) between two bars, then 25 lines of colours, each row's
// attributes as runs "AA*N": attribute AA in hex (background digit then
// foreground digit; a background digit of 8 and up is the blink bit) for N
// cells, the runs of a row adding up to 80.
#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include "dosio/video.h"

namespace fakes {

using ScreenCells = std::array<dosio::Cell, dosio::kScreenCells>;

// A capture that cannot be read as a screen: it names what and where.
class ScreenFormError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The cells of a tmux pane of 80 x 25 as `capture-pane -p -e -N` gives them:
// glyphs in UTF-8, colours in SGR sequences that carry on from cell to cell
// and row to row. Colours are taken back as the sysop's terminal painter
// gave them (eight colours, bold for a bright foreground, blink for bit 7);
// the terminal's default colours are black. A glyph outside CP437 or a
// sequence the painter never sends is a ScreenFormError, not a guess.
ScreenCells CellsFromTmuxCapture(std::string_view capture);

// The text form of the cells, and the cells of a text form (a NUL cell is
// kept as a blank, which shows the same).
std::string ScreenText(const ScreenCells& cells);
ScreenCells CellsFromScreenText(std::string_view text);

// The cells as the PC's video memory holds them, character then attribute,
// row by row: the "binary" screen image that ANSI art renderers take. A
// picture cannot blink: a blinking cell is given as it shows when lit,
// without the blink bit, which a renderer may take for a bright background.
std::string ScreenImage(const ScreenCells& cells);

// Row `row` (1 to 25) of the cells as UTF-8 text of its 80 glyphs.
std::string RowText(const ScreenCells& cells, int row);

}  // namespace fakes
