// SPDX-License-Identifier: MIT
// The write-back of the record formats at the door's exit; the line-file
// formats go back by their line tables (dropfiles/line_table.h).
#pragma once

namespace tarvel {
struct Door;
}

namespace dropfiles {

void WritePcboardSys(tarvel::Door& door);
void WriteUsersSys(tarvel::Door& door);

}  // namespace dropfiles
