// TRIBBS.SYS: 18 lines, one value a line, taken as they stand (only lines 5,
// 6, 16 and 18 lose their blanks). Its line table is shared by the reader
// here and the writer in putsys.
#pragma once

#include "getsys/line_table.h"

namespace getsys {

constexpr std::size_t kTriBbsLines = 18;
constexpr int kTriBbsReport = 73;

const LineTable& TriBbsTable();

}  // namespace getsys
