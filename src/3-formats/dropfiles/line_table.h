// SPDX-License-Identifier: MIT
// One line table per line-file format: entry k says how line k + 1 is read
// into DoorState and how it is written back. The reader and the writer of a
// format both follow its table, so they cannot drift apart.
//
// The file as the BBS wrote it stays in the Door context from the read to
// the write-back (Door::dropFile), so that a line the run did not change
// goes back byte for byte, and lines after the table's last are not lost.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvel/door.h"

namespace dropfiles {

struct LineRule {
  // Takes the line's text (already stripped where the format strips).
  // `place` is the line number, reported with a run-time error.
  std::function<void(tarvel::Door&, const std::string&, int place)> read;
  // The text written back for this line.
  std::function<std::string(tarvel::Door&)> write;
  // Whether the line, as the BBS wrote it (`asRead`, unstripped), goes back
  // unchanged while `write` still gives what it gave right after the read.
  // Empty: the line is always written from DoorState (a line the format
  // writes in its own form, or one the run always sets, the minutes left).
  std::function<bool(std::string_view asRead)> keptAsRead{};
};

using LineTable = std::vector<LineRule>;

// The rule, its line kept as the BBS wrote it while the field is unchanged.
LineRule KeptAsRead(LineRule rule);
// Predicates for `keptAsRead` of a number the format writes in its own
// form: only a value that did not fit its field, and was held, goes back as
// the BBS wrote it.
bool OutsideInt16(std::string_view asRead);
bool OutsideInt32(std::string_view asRead);

// A text kept and written back as it stands.
LineRule TextLine(std::string tarvel::DoorState::*field);
// A number: the value of the line held to the field's range, written back
// as its decimal digits once the run has changed it.
LineRule Int16Line(std::int16_t tarvel::DoorState::*field);
LineRule Int32Line(std::int32_t tarvel::DoorState::*field);
// The minutes left: the caller's time at start is read (held to 16 bits),
// the minutes left now go back, in decimal.
LineRule MinutesLeftLine();
// A yes/no line: -1 for exactly "Y", else 0; written "Y" for -1, else "N".
LineRule YFlagLine(std::int16_t tarvel::DoorState::*field);
// A line read but not kept, written back empty.
LineRule SkippedLine();
// The rule, and a line the BBS left empty (or blank) goes back as it was
// while the field keeps the value the read gave it: a yes/no line is not
// turned into "N" because the BBS wrote nothing there.
LineRule EmptyStaysEmpty(LineRule rule);

// Runs the readers of the first `lines.size()` rules, in line order.
void ReadByTable(tarvel::Door& door, const LineTable& table,
                 const std::vector<std::string>& lines);

// Takes the drop file kept in Door::dropFile by its table, as
// ReadLineFileByTable below does once the file is kept.
void TakeLineFileByTable(tarvel::Door& door, const LineTable& table,
                         bool strip);

// Reads a drop file by its table: the file as the BBS wrote it goes into
// Door::dropFile; its first lines (missing ones empty, stripped of blanks at
// both ends when `strip` is set) are taken by the rules; then, for each line
// kept as read, the image records what its write-back gives. A file that
// cannot be read raises at `place`.
void ReadLineFileByTable(tarvel::Door& door, const LineTable& table,
                         const std::string& path, bool strip, int place);
// A line format's own drop file, DropFilePath, read by its table: a file
// that cannot be opened ends the run as CheckDropFile ends it, with the
// error report at `place`; then ReadLineFileByTable.
void ReadDropFileByTable(tarvel::Door& door, const LineTable& table, bool strip,
                         int place);

// Replaces DropFilePath with the texts of the first `count` rules, in line
// order. A line kept as read goes back as the BBS wrote it while its
// write-back text is unchanged. A file that had lines after the table's
// last gets every line of the table and then those lines as they came. A
// line the BBS wrote ends as it did, an added line as the file's first
// line.
void WriteLineFileByTable(tarvel::Door& door, const LineTable& table,
                          std::size_t count, int place);

// What a write-back writes: the first `count` rules of `table` (nullptr:
// of the format's own), and the lines the BBS wrote after the table's last.
struct LinesToWrite {
  const LineTable* table = nullptr;
  std::size_t count = 0;
};

// How a line-file format goes back at the door's exit: by its table (every
// line the format has), the lines `lines` gives for the run, a failure
// reported at `report`.
struct LineWriteBack {
  const LineTable& (*table)() = nullptr;
  LinesToWrite (*lines)(const tarvel::Door& door) = nullptr;
  int report = 0;
};

// For a format that always writes its first `count` lines.
template <std::size_t count>
LinesToWrite FirstLines(const tarvel::Door&) {
  return {.count = count};
}

// Writes DropFilePath back by `format`, under the writers' trap.
void WriteLineFileBack(tarvel::Door& door, const LineWriteBack& format);

}  // namespace dropfiles
