// SPDX-License-Identifier: MIT
// DORINFOx.DEF: 13 short lines, the x in the name being the node's digit.
// Its line table is shared by the reader here and the write-back
// (line_table.cpp).
#pragma once

#include "dropfiles/line_table.h"

namespace dropfiles {

constexpr std::size_t kDorInfoLines = 13;
// Line 13 is optional: written back only when it holds something.
constexpr std::size_t kDorInfoRequiredLines = 12;
constexpr int kDorInfoReport = 40;

const LineTable& DorInfoTable();
// Lines 1 to 12, and line 13 only when it holds something (or when the BBS
// wrote lines after it, which follow as read).
LinesToWrite DorInfoLinesToWrite(const tarvel::Door& door);

// The node of a DORINFOx.DEF path: the value of the 8th of its last 12
// characters (the x of DORINFOx.DEF), at least 1.
std::int16_t NodeOfDorInfoPath(const std::string& path);

}  // namespace dropfiles
