// SPDX-License-Identifier: MIT
// TRIBBS.SYS: 18 lines, one value a line, taken as they stand (only lines 5,
// 6, 16 and 18 lose their blanks). Its line table is shared by the reader
// here and the write-back (line_table.cpp).
#pragma once

#include "dropfiles/line_table.h"

namespace dropfiles {

constexpr std::size_t kTriBbsLines = 18;
constexpr int kTriBbsReport = 73;

const LineTable& TriBbsTable();

}  // namespace dropfiles
