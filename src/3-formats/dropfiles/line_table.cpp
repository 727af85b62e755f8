// SPDX-License-Identifier: MIT
// The line rules of line_table.h and the two walks over a table.
#include "dropfiles/line_table.h"

#include <algorithm>
#include <utility>

#include "dropfiles/readers.h"
#include "tarvel/errors.h"
#include "tarvel/line_file.h"
#include "tarvel/text.h"

namespace dropfiles {

using tarvel::Decimal;
using tarvel::HeldInt16Value;
using tarvel::HeldInt32Value;
using tarvel::HeldToInt16;
using tarvel::HeldToInt32;
using tarvel::NumericValue;
using tarvel::RoundHalfEven;

using tarvel::Door;
using tarvel::DoorState;

// Replaces any predicate the rule already had; its read and write stay as they are.
LineRule KeptAsRead(LineRule rule) {
  rule.keptAsRead = [](std::string_view) { return true; };
  return rule;
}

// "32768" is held to 32767, so the two differ and the line is kept; "0050" fits and goes back in
// the format's own form. Rounding comes first, so that 32767.4, which rounds to a value that fits,
// does not count as outside.
bool OutsideInt16(std::string_view asRead) {
  double value = RoundHalfEven(NumericValue(asRead));
  return value != HeldToInt16(value);
}

// A double represents every 32-bit integer exactly, so the comparison is exact at the limits too:
// 2147483648 is outside, 2147483647 is not.
bool OutsideInt32(std::string_view asRead) {
  double value = RoundHalfEven(NumericValue(asRead));
  return value != HeldToInt32(value);
}

LineRule TextLine(std::string DoorState::*field) {
  return KeptAsRead({[field](Door& door, const std::string& text, int) {
                       door.state.*field = text;
                     },
                     [field](Door& door) { return door.state.*field; }});
}

LineRule Int16Line(std::int16_t DoorState::*field) {
  return KeptAsRead(
      {[field](Door& door, const std::string& text, int) {
         door.state.*field = HeldInt16Value(text);
       },
       [field](Door& door) { return Decimal(door.state.*field); }});
}

// Read and write use different fields, and no predicate is set, so the line is always written from
// MinutesLeft, even when the number has not changed.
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

// Anything but "Y", including "y" and a blank line, reads as 0 and goes back as "N". Wrap the rule
// in EmptyStaysEmpty where a blank line must survive.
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
  // The rule's earlier predicate moves into the new one, which still asks it about lines that are
  // not blank.
  rule.keptAsRead = [kept =
                         std::move(rule.keptAsRead)](std::string_view asRead) {
    // `kept` is tested before the call because a rule may have no predicate, and calling an empty
    // std::function throws.
    return tarvel::TrimmedView(asRead).empty() || (kept && kept(asRead));
  };
  return rule;
}

void ReadByTable(Door& door, const LineTable& table,
                 const std::vector<std::string>& lines) {
  // Rules beyond the given lines do not run, so their fields keep their values;
  // TakeLineFileByTable instead hands missing lines to their rules as empty text.
  for (std::size_t i = 0; i < table.size() && i < lines.size(); ++i)
    table[i].read(door, lines[i], static_cast<int>(i + 1));
}

void TakeLineFileByTable(Door& door, const LineTable& table, bool strip) {
  tarvel::LineFileImage& image = door.run.dropFile;
  // The table takes the file's first lines (missing ones empty), stripped
  // where the format strips, one after the other through the same text.
  std::string text;
  for (std::size_t i = 0; i < table.size(); ++i) {
    std::string_view line = i < image.lines.size() ? image.Text(i) : "";
    text.assign(strip ? tarvel::TrimmedView(line) : line);
    table[i].read(door, text, static_cast<int>(i + 1));
  }
  // This pass waits until every rule has read, because a later line may set a field that an
  // earlier line also writes. Recorded sooner, the earlier text would look changed at the
  // write-back. Entries left at nullopt equal no text, so those lines are written from DoorState.
  image.taken.assign(table.size(), std::nullopt);
  std::size_t had = std::min(table.size(), image.lines.size());
  // A line "0050" under Int16Line records "50". While the field still gives "50" the BBS's "0050"
  // goes back; at 51 the line becomes "51".
  for (std::size_t i = 0; i < had; ++i)
    if (table[i].keptAsRead && table[i].keptAsRead(image.Text(i)))
      image.taken[i] = table[i].write(door);
}

void ReadLineFileByTable(Door& door, const LineTable& table,
                         const std::string& path, bool strip, int place) {
  // The image must be filled before the rules run, since TakeLineFileByTable takes its lines from
  // there.
  door.run.dropFile.Keep(tarvel::TakeLineFileBytes(door.pc.disk, path, place));
  TakeLineFileByTable(door, table, strip);
}

void ReadDropFileByTable(Door& door, const LineTable& table, bool strip,
                         int place) {
  CheckDropFile(door, door.state.DropFilePath, place);
  ReadLineFileByTable(door, table, door.state.DropFilePath, strip, place);
}

void WriteLineFileBack(tarvel::Door& door, const LineWriteBack& format) {
  tarvel::UnderTrap(door, tarvel::Module::kPutSys, [&] {
    // The lines are chosen inside the trap as well, so that an error raised while choosing them is
    // met by the same trap as one raised in writing.
    LinesToWrite lines = format.lines(door);
    WriteLineFileByTable(door, lines.table ? *lines.table : format.table(),
                         lines.count, format.report);
  });
}

void WriteLineFileByTable(Door& door, const LineTable& table, std::size_t count,
                          int place) {
  const tarvel::LineFileImage& image = door.run.dropFile;
  std::size_t had = image.lines.size();
  bool longer = had > table.size();
  // With a table of 10 and a count of 8, a file of 6 lines goes back as 8, two of them added. A
  // file of 12 gets all 10 table lines, whatever the count, so that its last two keep their
  // positions.
  std::size_t fromTable = longer ? table.size() : std::min(count, table.size());
  std::size_t lines = longer ? had : fromTable;
  std::string_view added = image.AddedLineEnd();
  // The file is written in one piece, with room for what it was and for a
  // few characters more on each line.
  std::string bytes;
  // The reserve is only an estimate that saves reallocations; longer texts still fit, as the
  // string grows.
  bytes.reserve(image.bytes.size() + 8 * lines);
  for (std::size_t i = 0; i < lines; ++i) {
    if (i < fromTable) {
      std::string text = table[i].write(door);
      // The size check comes before the index because `taken` can be shorter than the table, and
      // `i < had` keeps image.Text(i) within the lines the file had.
      bool unchanged =
          i < image.taken.size() && image.taken[i] == text && i < had;
      bytes += unchanged ? image.Text(i) : std::string_view(text);
    } else {
      bytes += image.Text(i);
    }
    // A line the BBS wrote keeps its own line end; a line the door adds,
    // or one that now has lines after it where the file ended without a
    // line end, ends as the file's first line does.
    bool ownEnd = i < had && (image.lines[i].endSize != 0 || i + 1 == lines);
    // If "b" ends the file without a line end and stays last, it goes back without one; if lines
    // now follow, it gets the first line's end, or the next text would run into it.
    bytes += ownEnd ? image.End(i) : added;
  }
  tarvel::WriteLineFileBytes(door.pc.disk, door.state.DropFilePath, bytes,
                             place);
}

}  // namespace dropfiles
