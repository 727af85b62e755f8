// The line rules of line_table.h and the two walks over a table.
#include "getsys/line_table.h"

#include "tarvel/text.h"

namespace getsys {

using tarvel::Decimal;
using tarvel::Int16Value;
using tarvel::Int32Value;

using tarvel::Door;
using tarvel::DoorState;

// The lambdas capture the member pointer by value, so the rule stays usable after this function
// returns and works on whichever door it is given.
LineRule TextLine(std::string DoorState::*field) {
  return {[field](Door& door, const std::string& text, int) {
            door.state.*field = text;
          },
          [field](Door& door) { return door.state.*field; }};
}

// The place goes along to Int16Value so that a conversion error can name the line. The original
// spelling is not kept in the field.
LineRule Int16Line(std::int16_t DoorState::*field) {
  return {[field](Door& door, const std::string& text, int place) {
            door.state.*field = Int16Value(text, place);
          },
          [field](Door& door) { return Decimal(door.state.*field); }};
}

LineRule Int32Line(std::int32_t DoorState::*field) {
  return {[field](Door& door, const std::string& text, int place) {
            door.state.*field = Int32Value(text, place);
          },
          [field](Door& door) { return Decimal(door.state.*field); }};
}

// The comparison is exact, so "y" or "Y " is read as 0 and goes back as "N".
LineRule YFlagLine(std::int16_t DoorState::*field) {
  return {[field](Door& door, const std::string& text, int) {
            door.state.*field = text == "Y" ? -1 : 0;
          },
          [field](Door& door) {
            return std::string(door.state.*field == -1 ? "Y" : "N");
          }};
}

// The empty rule still takes up a position, which keeps the numbers of the lines after it right.
LineRule SkippedLine() {
  return {[](Door&, const std::string&, int) {},
          [](Door&) { return std::string(); }};
}

void ReadByTable(Door& door, const LineTable& table,
                 const std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < table.size() && i < lines.size(); ++i)
    table[i].read(door, lines[i], static_cast<int>(i + 1));
}

std::vector<std::string> WriteByTable(Door& door, const LineTable& table,
                                      std::size_t count) {
  std::vector<std::string> lines;
  // A count above the table size yields the whole table, without padding.
  for (std::size_t i = 0; i < table.size() && i < count; ++i)
    lines.push_back(table[i].write(door));
  return lines;
}

}  // namespace getsys
