// DORINFOx.DEF: 13 short lines, the x in the name being the node's digit.
// Its line table is shared by the reader here and the writer in putsys.
#pragma once

#include "getsys/line_table.h"

namespace getsys {

constexpr std::size_t kDorInfoLines = 13;
// Line 13 is optional: written back only when it holds something.
constexpr std::size_t kDorInfoRequiredLines = 12;
constexpr int kDorInfoReport = 40;

const LineTable& DorInfoTable();

// The node of a DORINFOx.DEF path: the value of the 8th of its last 12
// characters (the x of DORINFOx.DEF), at least 1.
std::int16_t NodeOfDorInfoPath(const std::string& path);

}  // namespace getsys
