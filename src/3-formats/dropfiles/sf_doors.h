// SPDX-License-Identifier: MIT
// SFDOORS.DAT: up to 33 lines, one value a line; the written file has 32
// lines, or 33 when the optional last line holds something. Its line table
// is shared by the reader here and the write-back (line_table.cpp).
#pragma once

#include "dropfiles/line_table.h"

namespace dropfiles {

constexpr std::size_t kSfDoorsLines = 33;
constexpr std::size_t kSfDoorsRequiredLines = 32;
constexpr int kSfDoorsReport = 120;

const LineTable& SfDoorsTable();
// Lines 1 to 32, and line 33 only when it holds something (or when the BBS
// wrote lines after it, which follow as read).
LinesToWrite SfDoorsLinesToWrite(const tarvel::Door& door);

// The logon time of line 15's seconds after midnight as SFDOORS.DAT's
// readers show it: hours, ":" and minutes without leading zeros ("9:5").
std::string LogonTimeOfSeconds(std::int32_t seconds);

}  // namespace dropfiles
