// SPDX-License-Identifier: MIT
// CALLINFO.BBS: 30 lines, one value a line, and up to six optional lines
// after them; the connect speed is a one-digit code. Its line table is
// shared by the reader here and the write-back (line_table.cpp).
#pragma once

#include <optional>
#include <string>

#include "dropfiles/line_table.h"

namespace dropfiles {

constexpr std::size_t kCallInfoLines = 36;
constexpr int kCallInfoReport = 20;

// The speed of a line-2 code ("0" gives "2400", "5" gives "LOCAL"), and the
// code of a speed; nothing when the table does not have it.
std::optional<std::string> SpeedOfCallInfoCode(const std::string& code);
std::optional<std::string> CallInfoCodeOfSpeed(const std::string& speed);

const LineTable& CallInfoTable();

}  // namespace dropfiles
