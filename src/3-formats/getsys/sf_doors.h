// SFDOORS.DAT: up to 33 lines, one value a line; the written file has 32
// lines, or 33 when the optional last line holds something. Its line table
// is shared by the reader here and the writer in putsys.
#pragma once

#include "getsys/line_table.h"

namespace getsys {

constexpr std::size_t kSfDoorsLines = 33;
constexpr std::size_t kSfDoorsRequiredLines = 32;
constexpr int kSfDoorsReport = 120;

const LineTable& SfDoorsTable();

// The logon time of line 15's seconds after midnight as SFDOORS.DAT's
// readers show it: hours, ":" and minutes without leading zeros ("9:5").
std::string LogonTimeOfSeconds(std::int32_t seconds);

}  // namespace getsys
