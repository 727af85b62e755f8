// DOOR.SYS: up to 52 lines, one value a line, or the short form: 31 lines
// and, after them, nothing but empty lines and ";" comments, which go back
// as they came. Its line table is shared by the reader here and the writer
// in putsys.
#pragma once

#include "getsys/line_table.h"

namespace getsys {

constexpr std::size_t kDoorSysLines = 52;
constexpr std::size_t kDoorSysShortLines = 31;
constexpr int kDoorSysReport = 30;

const LineTable& DoorSysTable();
// Its first 31 rules: the lines of the short form.
const LineTable& DoorSysShortTable();

}  // namespace getsys
