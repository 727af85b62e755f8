// SPDX-License-Identifier: MIT
// USERINFO.DAT: 19 lines that come with a DOOR.SYS in the same directory.
// The selection reads that DOOR.SYS first; these lines then replace its
// values where both files carry a field. Only USERINFO.DAT is written back.
// Its line table is shared by the reader here and the write-back
// (line_table.cpp).
#pragma once

#include "dropfiles/line_table.h"

namespace dropfiles {

constexpr std::size_t kUserInfoLines = 19;
constexpr int kUserInfoReport = 75;

const LineTable& UserInfoTable();

}  // namespace dropfiles
