// DOOR.SYS: up to 52 lines, one value a line. Its line table is shared by
// the reader here and the writer in putsys.
#pragma once

#include "getsys/line_table.h"

namespace getsys {

constexpr std::size_t kDoorSysLines = 52;
constexpr int kDoorSysReport = 30;

const LineTable& DoorSysTable();
// Lines 1 to 32 always; line 33 when MainDirectory is set; the rest only
// when GenDirectory is set as well. A file that had those lines gets them
// back even when its directory lines are blank (and lines after line 52
// follow as read): nothing the BBS wrote is cut.
std::size_t DoorSysLinesToWrite(const tarvel::DoorState& s);

}  // namespace getsys
