// The line rules of line_table.h and the two walks over a table.
#include "getsys/line_table.h"

#include <algorithm>

#include "tarvel/errors.h"
#include "tarvel/line_file.h"
#include "tarvel/text.h"

namespace getsys {

using tarvel::Decimal;
using tarvel::HeldInt16Value;
using tarvel::HeldInt32Value;
using tarvel::HeldToInt16;
using tarvel::HeldToInt32;
using tarvel::LineEndOf;
using tarvel::LineEndsOf;
using tarvel::NumericValue;
using tarvel::RoundHalfEven;
using tarvel::SplitLines;
using tarvel::Trim;

using tarvel::Door;
using tarvel::DoorState;

// With this predicate every line qualifies: the door remembers what the rule would write right
// after reading, and while that text is still the same at the exit, the BBS's own spelling of the
// line goes back.
LineRule KeptAsRead(LineRule rule) {
  rule.keptAsRead = [](const std::string&) { return true; };
  return rule;
}

// True when the rounded number does not survive being held in 16 bits: 40000 is outside, 32767 is
// not. Rounding first keeps a mere fraction from counting as outside.
bool OutsideInt16(const std::string& asRead) {
  double value = RoundHalfEven(NumericValue(asRead));
  return value != HeldToInt16(value);
}

bool OutsideInt32(const std::string& asRead) {
  double value = RoundHalfEven(NumericValue(asRead));
  return value != HeldToInt32(value);
}

LineRule TextLine(std::string DoorState::*field) {
  return KeptAsRead({[field](Door& door, const std::string& text, int) {
                       door.state.*field = text;
                     },
                     [field](Door& door) { return door.state.*field; }});
}

// A line "007" is held as 7 and would be written as "7"; it goes back as "007" unless the run
// changes the field.
LineRule Int16Line(std::int16_t DoorState::*field) {
  return KeptAsRead(
      {[field](Door& door, const std::string& text, int) {
         door.state.*field = HeldInt16Value(text);
       },
       [field](Door& door) { return Decimal(door.state.*field); }});
}

// Reads into one field and writes from another, so the line shows the minutes left at the exit.
// Without keptAsRead the text is always made anew.
LineRule MinutesLeftLine() {
  return {[](Door& door, const std::string& text, int) {
            door.state.TimeLeftMinutes = HeldInt16Value(text);
          },
          [](Door& door) { return Decimal(door.state.MinutesLeft); }};
}

LineRule Int32Line(std::int32_t DoorState::*field) {
  return KeptAsRead(
      {[field](Door& door, const std::string& text, int) {
         door.state.*field = HeldInt32Value(text);
       },
       [field](Door& door) { return Decimal(door.state.*field); }});
}

// Only an exact "Y" sets the field to -1; "y" or an empty line gives 0. On the way out any value
// but -1, even 1, becomes "N".
LineRule YFlagLine(std::int16_t DoorState::*field) {
  return {[field](Door& door, const std::string& text, int) {
            door.state.*field = text == "Y" ? -1 : 0;
          },
          [field](Door& door) {
            return std::string(door.state.*field == -1 ? "Y" : "N");
          }};
}

LineRule SkippedLine() {
  return {[](Door&, const std::string&, int) {},
          [](Door&) { return std::string(); }};
}

LineRule EmptyStaysEmpty(LineRule rule) {
  // The old predicate is moved into the new one before the assignment replaces it, so the rule's
  // earlier condition still counts for lines that are not blank.
  rule.keptAsRead =
      [kept = std::move(rule.keptAsRead)](const std::string& asRead) {
        // A rule may come without a predicate, and calling an empty std::function throws, hence
        // the test of kept first.
        return Trim(asRead).empty() || (kept && kept(asRead));
      };
  return rule;
}

void ReadByTable(Door& door, const LineTable& table,
                 const std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < table.size() && i < lines.size(); ++i)
    table[i].read(door, lines[i], static_cast<int>(i + 1));
}

void TakeLineFileByTable(Door& door, const LineTable& table,
                         std::string_view bytes, bool strip) {
  tarvel::LineFileImage& image = door.run.dropFile;
  image.lines = SplitLines(bytes);
  image.lineEnds = LineEndsOf(bytes);
  image.lineEnd = LineEndOf(bytes);
  std::vector<std::string> lines = image.lines;
  // Lines the file lacks are read as empty, so every rule runs and sets its field; lines past the
  // table leave this copy but stay in the image for the write-back.
  lines.resize(table.size());
  if (strip)
    for (std::string& line : lines) line = Trim(line);
  ReadByTable(door, table, lines);
  // The written forms are taken only after all lines are read, since a later line may change a
  // field that an earlier rule writes. Lines the file never had stay nullopt, which equals no
  // text.
  image.taken.assign(table.size(), std::nullopt);
  std::size_t had = std::min(table.size(), image.lines.size());
  for (std::size_t i = 0; i < had; ++i)
    if (table[i].keptAsRead && table[i].keptAsRead(image.lines[i]))
      image.taken[i] = table[i].write(door);
}

void ReadLineFileByTable(Door& door, const LineTable& table,
                         const std::string& path, bool strip, int place) {
  std::string bytes;
  tarvel::Check(door.pc.disk.ReadFile(path, bytes), place, path);
  TakeLineFileByTable(door, table, bytes, strip);
}

std::vector<std::string> WriteByTable(Door& door, const LineTable& table,
                                      std::size_t count) {
  const tarvel::LineFileImage& image = door.run.dropFile;
  bool longer = image.lines.size() > table.size();
  if (longer) count = table.size();
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < table.size() && i < count; ++i) {
    std::string text = table[i].write(door);
    bool unchanged = i < image.taken.size() && image.taken[i] == text &&
                     i < image.lines.size();
    lines.push_back(unchanged ? image.lines[i] : text);
  }
  if (longer)
    lines.insert(lines.end(), image.lines.begin() + table.size(),
                 image.lines.end());
  return lines;
}

void WriteLineFileByTable(Door& door, const LineTable& table, std::size_t count,
                          int place) {
  const tarvel::LineFileImage& image = door.run.dropFile;
  std::vector<std::string> lines = WriteByTable(door, table, count);
  // A line the BBS wrote keeps its own line end; a line the door adds, or
  // one that now has lines after it where the file ended without a line
  // end, ends as the file's first line does.
  std::string added = image.lineEnd.empty() ? "\r\n" : image.lineEnd;
  std::vector<std::string> ends(lines.size(), added);
  // Take a file of two lines, the second without a line end. Written back as two, it stays that
  // way; written back as three, the second and third both get the added end.
  for (std::size_t i = 0; i < lines.size() && i < image.lineEnds.size(); ++i)
    if (!image.lineEnds[i].empty() || i + 1 == lines.size())
      ends[i] = image.lineEnds[i];
  tarvel::WriteLineFile(door.pc.disk, door.state.DropFilePath, lines, ends,
                        place);
}

}  // namespace getsys
