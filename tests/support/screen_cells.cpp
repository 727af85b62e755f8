// SPDX-License-Identifier: MIT
// The screens of cells of screen_cells.h.
#include "screen_cells.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <vector>

#include "charset/cp437.h"

namespace fakes {
namespace {

using dosio::kScreenColumns;
using dosio::kScreenRows;

// Reads screens into one array of character and attribute cells and writes them back out. Lines
// cuts a tmux capture or a text form into rows, Cp437ByteOf turns each glyph into its byte, and
// for captures a Rendition carries the colour state that becomes each attribute. ScreenText,
// RowText and ScreenImage go the other way, from cells to text or bytes. The parsers count rows
// and columns from 1, so a cell sits at (row - 1) * 80 + column - 1. Input that does not fit
// raises a ScreenFormError, so a caller never gets a half-read screen.
constexpr std::string_view kHeader =
    "80x25 screen: 25 rows of characters, 25 rows of colours "
    "(attribute*cells)";
constexpr char kBar = '|';
constexpr std::uint8_t kBlink = 0x80;

// The PC colour of each terminal colour 0 to 7 (the terminal orders red
// first, the PC blue first); the same table turns PC colours into terminal
// ones.
constexpr int kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The UTF-8 form of each CP437 glyph and its byte. A blank stands for the
// space, not for the NUL cell that shows as one.
const std::map<std::string, std::uint8_t, std::less<>>& Cp437Bytes() {
  // Built on the first call and shared by later ones. The transparent std::less<> lets find take a
  // string_view without making a string for each glyph.
  static const std::map<std::string, std::uint8_t, std::less<>> bytes = [] {
    std::map<std::string, std::uint8_t, std::less<>> table;
    for (int byte = 1; byte < 256; ++byte) {
      std::string form;
      charset::AppendUtf8(form,
                          charset::Cp437Glyph(static_cast<std::uint8_t>(byte)));
      // emplace keeps the entry already there, so if two bytes gave the same form, the lower byte
      // would win.
      table.emplace(form, static_cast<std::uint8_t>(byte));
    }
    return table;
  }();
  return bytes;
}

// The length of the UTF-8 sequence that `lead` starts; 0 for a byte that
// starts none.
std::size_t Utf8Length(unsigned char lead) {
  // Each mask keeps the bits that tell the length: 0xE2 & 0xF0 is 0xE0, so 3 bytes. A continuation
  // byte such as 0x82 matches no test and gives 0.
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

std::string Where(int row, int column) {
  return "row " + std::to_string(row) + ", column " + std::to_string(column);
}

// The glyph that starts `text` as its CP437 byte; its UTF-8 length goes to
// `length`.
std::uint8_t Cp437ByteOf(std::string_view text, std::size_t& length,
                         const std::string& where) {
  // Needs a text that is not empty; both parsers call this only while something is left of the
  // row.
  length = Utf8Length(static_cast<unsigned char>(text[0]));
  if (length == 0 || length > text.size())
    throw ScreenFormError(where + ": not a UTF-8 character");
  // Only the lead byte has been checked so far. A sequence with wrong continuation bytes matches
  // no form in the table and is refused here.
  auto found = Cp437Bytes().find(text.substr(0, length));
  if (found == Cp437Bytes().end())
    throw ScreenFormError(where + ": a character outside CP437");
  return found->second;
}

// The colours tmux keeps for a cell, as SGR sequences set them.
struct Rendition {
  int foreground = -1;  // terminal colour 0 to 7; -1 the default
  int background = -1;
  bool bright = false;  // bold, or a bright colour 90 to 97
  bool blink = false;
  bool reverse = false;

  // The swap for reverse comes before the bright bit, so bold brightens whichever colour ends up
  // in front. Terminal foreground 1 on background 4, bright, becomes PC 4 on 1 and gives 0x1c;
  // with reverse it gives 0x49. The -1 of a default colour must be tested first, as it is no index
  // into the table.
  std::uint8_t Attribute() const {
    int fore = foreground < 0 ? 0 : kPcColour[foreground];
    int back = background < 0 ? 0 : kPcColour[background];
    if (reverse) std::swap(fore, back);
    if (bright) fore += 8;
    return static_cast<std::uint8_t>((blink ? kBlink : 0) | back << 4 | fore);
  }

  // One parameter list "n;n;...": each number as the painter's terminal
  // takes it.
  void Apply(std::string_view parameters, const std::string& where) {
    std::vector<int> numbers;
    // The <= gives an empty list one pass, which stores a 0, so a bare "m" sequence resets the
    // colours. In the same way "1;" is read as 1 and 0.
    for (std::size_t at = 0; at <= parameters.size();) {
      std::size_t end = parameters.find(';', at);
      if (end == std::string_view::npos) end = parameters.size();
      int number = 0;
      std::string_view digits = parameters.substr(at, end - at);
      if (!digits.empty()) {
        auto [stop, error] = std::from_chars(
            digits.data(), digits.data() + digits.size(), number);
        // Besides stray characters this refuses a number too large for an int, which from_chars
        // reports as an error.
        if (error != std::errc() || stop != digits.data() + digits.size())
          throw ScreenFormError(where + ": a colour sequence with \"" +
                                std::string(parameters) + "\"");
      }
      numbers.push_back(number);
      at = end + 1;
    }
    // The list is applied from left to right, after all of it has been read, because 38 and 48
    // look at the two numbers behind them. In "1;0;31" the reset drops the 1 and leaves plain red.
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      int n = numbers[i];
      if (n == 0) {
        *this = Rendition();
      } else if (n == 1) {
        bright = true;
      } else if (n == 5) {
        blink = true;
      } else if (n == 7) {
        reverse = true;
      } else if (n == 22) {
        bright = false;
      } else if (n == 25) {
        blink = false;
      } else if (n == 27) {
        reverse = false;
      } else if (n >= 30 && n <= 37) {
        foreground = n - 30;
      } else if (n == 39) {
        foreground = -1;
      } else if (n >= 40 && n <= 47) {
        background = n - 40;
      } else if (n == 49) {
        background = -1;
      } else if (n >= 90 && n <= 97) {
        foreground = n - 90;
        bright = true;
      } else if ((n == 38 || n == 48) && i + 2 < numbers.size() &&
                 numbers[i + 1] == 5 && numbers[i + 2] < (n == 38 ? 16 : 8)) {
        // An indexed colour of the first sixteen (foreground) or eight.
        int colour = numbers[i + 2];
        // Steps over the 5 and the colour, which would otherwise be taken as codes of their own:
        // the 5 would switch blinking on.
        i += 2;
        if (n == 48) {
          background = colour;
        } else {
          // Colours 8 to 15 are the bright forms of 0 to 7: 12 is stored as colour 4 with bright
          // set, which Attribute turns into PC foreground 9.
          foreground = colour & 7;
          if (colour & 8) bright = true;
        }
      } else {
        throw ScreenFormError(where + ": a colour the painter never sets (" +
                              std::to_string(n) + ")");
      }
    }
  }
};

std::string Hex(std::uint8_t byte) {
  // Two digits and the closing NUL.
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02x", byte);
  return digits;
}

// The lines of a text, without their line ends.
std::vector<std::string_view> Lines(std::string_view text) {
  // The views point into `text`, so its characters must outlive them.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(0, end));
    // The min covers a last line without a line end, where end + 1 would pass the end of the text.
    // A line end that closes the text adds no empty line after it.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

}  // namespace

ScreenCells CellsFromTmuxCapture(std::string_view capture) {
  ScreenCells cells{};
  // Rows and cells that the capture does not reach stay blanks on black, so a short capture is
  // accepted.
  for (dosio::Cell& cell : cells) cell = {' ', 0};
  std::vector<std::string_view> lines = Lines(capture);
  if (lines.size() > static_cast<std::size_t>(kScreenRows))
    throw ScreenFormError("the capture has " + std::to_string(lines.size()) +
                          " rows, more than 25");
  // Kept outside the row loop, since a colour set on one row still holds on the next.
  Rendition rendition;
  for (int row = 1; row <= static_cast<int>(lines.size()); ++row) {
    std::string_view line = lines[row - 1];
    int column = 1;
    while (!line.empty()) {
      std::string where = Where(row, column);
      if (line[0] == '\x1b') {
        std::size_t end = line.find('m');
        if (line.size() < 2 || line[1] != '[' || end == std::string_view::npos)
          throw ScreenFormError(where + ": an escape that is not a colour");
        // The test above has found "[" at index 1, so the "m" is at 2 or later and end - 2 cannot
        // wrap round.
        std::string_view parameters = line.substr(2, end - 2);
        if (parameters.find_first_not_of("0123456789;") !=
            std::string_view::npos)
          throw ScreenFormError(where + ": an escape that is not a colour");
        rendition.Apply(parameters, where);
        // A sequence takes no cell, so the column stays. One that follows the 80th glyph is
        // therefore accepted, as the width is tested only for glyphs.
        line.remove_prefix(end + 1);
        continue;
      }
      // Without the cast, the bytes of a longer UTF-8 glyph would be negative where char is signed
      // and would pass for control characters.
      if (static_cast<unsigned char>(line[0]) < 0x20)
        throw ScreenFormError(where + ": a control character");
      // Must come before the store: column 81 of row 25 would be index 2000, past the last cell at
      // 1999.
      if (column > kScreenColumns)
        throw ScreenFormError("row " + std::to_string(row) +
                              " is wider than 80 columns");
      std::size_t length = 0;
      std::uint8_t byte = Cp437ByteOf(line, length, where);
      cells[(row - 1) * kScreenColumns + column - 1] = {byte,
                                                        rendition.Attribute()};
      line.remove_prefix(length);
      ++column;
    }
  }
  return cells;
}

std::string ScreenText(const ScreenCells& cells) {
  std::string text(kHeader);
  text += '\n';
  for (int row = 1; row <= kScreenRows; ++row)
    text += kBar + RowText(cells, row) + kBar + '\n';
  for (int row = 1; row <= kScreenRows; ++row) {
    const dosio::Cell* cell = &cells[(row - 1) * kScreenColumns];
    std::string runs;
    for (int column = 0; column < kScreenColumns;) {
      int length = 1;
      // The column bound is tested first, so a run stops at the row's end and the next row is not
      // read. Eighty cells of 0x07 give "07*80".
      while (column + length < kScreenColumns &&
             cell[column + length].attribute == cell[column].attribute)
        ++length;
      if (!runs.empty()) runs += ' ';
      runs += Hex(cell[column].attribute) + "*" + std::to_string(length);
      column += length;
    }
    text += runs + '\n';
  }
  return text;
}

ScreenCells CellsFromScreenText(std::string_view text) {
  std::vector<std::string_view> lines = Lines(text);
  // That is 51 lines: the header at index 0, the characters at 1 to 25 and the colours at 26 to
  // 50.
  if (lines.size() != 1 + 2 * kScreenRows || lines[0] != kHeader)
    throw ScreenFormError("not a screen's text form (its header and " +
                          std::to_string(2 * kScreenRows) + " rows)");
  ScreenCells cells{};
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string_view glyphs = lines[row];
    // The size test matters for a lone bar, which is both front and back and would make size - 2
    // wrap round.
    if (glyphs.size() < 2 || glyphs.front() != kBar || glyphs.back() != kBar)
      throw ScreenFormError("row " + std::to_string(row) +
                            ": its characters are not between bars");
    // The bars are taken off by position, so a bar among the row's own characters is read as a
    // glyph.
    glyphs = glyphs.substr(1, glyphs.size() - 2);
    int column = 1;
    for (; !glyphs.empty(); ++column) {
      if (column > kScreenColumns)
        throw ScreenFormError("row " + std::to_string(row) +
                              " holds more than 80 characters");
      std::size_t length = 0;
      cells[(row - 1) * kScreenColumns + column - 1].character =
          Cp437ByteOf(glyphs, length, Where(row, column));
      glyphs.remove_prefix(length);
    }
    // The column has moved one past the last glyph: 80 glyphs leave 81, and 79 leave 80, reported
    // as 79.
    if (column != kScreenColumns + 1)
      throw ScreenFormError("row " + std::to_string(row) + " holds " +
                            std::to_string(column - 1) + " characters, not 80");
  }
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string_view runs = lines[kScreenRows + row];
    int column = 1;
    while (!runs.empty()) {
      std::size_t end = runs.find(' ');
      std::string_view run = runs.substr(0, end);
      runs.remove_prefix(end == std::string_view::npos ? runs.size() : end + 1);
      unsigned attribute = 0;
      int length = 0;
      // Where the "*" should be. The min keeps the pointer inside a run shorter than two
      // characters, which the size test below then refuses.
      const char* star = run.data() + std::min<std::size_t>(2, run.size());
      bool read =
          run.size() > 3 && run[2] == '*' &&
          std::from_chars(run.data(), star, attribute, 16).ptr == star &&
          std::from_chars(star + 1, run.data() + run.size(), length).ptr ==
              run.data() + run.size() &&
          length > 0 && column + length <= kScreenColumns + 1;
      if (!read)
        throw ScreenFormError("row " + std::to_string(row) + ": colours \"" +
                              std::string(run) +
                              "\" are not a run of one attribute in the row");
      // The column carries on from run to run, so the test after the loop sees whether the runs
      // fill the row.
      for (int i = 0; i < length; ++i, ++column)
        cells[(row - 1) * kScreenColumns + column - 1].attribute =
            static_cast<std::uint8_t>(attribute);
    }
    if (column != kScreenColumns + 1)
      throw ScreenFormError("row " + std::to_string(row) + ": colours for " +
                            std::to_string(column - 1) + " cells, not 80");
  }
  return cells;
}

std::string ScreenImage(const ScreenCells& cells) {
  std::string image;
  image.reserve(2 * cells.size());
  for (const dosio::Cell& cell : cells) {
    image += static_cast<char>(cell.character);
    // An attribute of 0x9e is written as 0x1e.
    image += static_cast<char>(cell.attribute & ~kBlink);
  }
  return image;
}

std::string RowText(const ScreenCells& cells, int row) {
  std::string text;
  // Columns count from 0 here, while `row` counts from 1.
  for (int column = 0; column < kScreenColumns; ++column)
    charset::AppendUtf8(
        text, charset::Cp437Glyph(
                  cells[(row - 1) * kScreenColumns + column].character));
  return text;
}

}  // namespace fakes
