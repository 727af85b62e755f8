// One line table per line-file format: entry k says how line k + 1 is read
// into DoorState and how it is written back. The reader and the writer of a
// format both follow its table, so they cannot drift apart.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tarvel/door.h"

namespace getsys {

struct LineRule {
  // Takes the line's text (already stripped where the format strips).
  // `place` is the line number, reported with a run-time error.
  std::function<void(tarvel::Door&, const std::string&, int place)> read;
  // The text written back for this line.
  std::function<std::string(tarvel::Door&)> write;
};

using LineTable = std::vector<LineRule>;

// A text kept and written back as it stands.
LineRule TextLine(std::string tarvel::DoorState::*field);
// A number: the value of the line, written back as its decimal digits.
LineRule Int16Line(std::int16_t tarvel::DoorState::*field);
LineRule Int32Line(std::int32_t tarvel::DoorState::*field);
// A yes/no line: -1 for exactly "Y", else 0; written "Y" for -1, else "N".
LineRule YFlagLine(std::int16_t tarvel::DoorState::*field);
// A line read but not kept, written back empty.
LineRule SkippedLine();

// Runs the readers of the first `lines.size()` rules, in line order.
void ReadByTable(tarvel::Door& door, const LineTable& table,
                 const std::vector<std::string>& lines);
// The texts of the first `count` rules, in line order.
std::vector<std::string> WriteByTable(tarvel::Door& door,
                                      const LineTable& table,
                                      std::size_t count);

}  // namespace getsys
