// DOOR.SYS: up to 52 lines, one value a line. Its line table is shared by
// the reader here and the writer in putsys.
#pragma once

#include "getsys/line_table.h"

namespace getsys {

constexpr std::size_t kDoorSysLines = 52;
constexpr int kDoorSysReport = 30;

const LineTable& DoorSysTable();

}  // namespace getsys
