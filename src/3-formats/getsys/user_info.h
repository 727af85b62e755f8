// USERINFO.DAT: 19 lines that come with a DOOR.SYS in the same directory.
// The selection reads that DOOR.SYS first; these lines then replace its
// values where both files carry a field. Only USERINFO.DAT is written back.
// Its line table is shared by the reader here and the writer in putsys.
#pragma once

#include "getsys/line_table.h"

namespace getsys {

constexpr std::size_t kUserInfoLines = 19;
constexpr int kUserInfoReport = 75;

const LineTable& UserInfoTable();

}  // namespace getsys
