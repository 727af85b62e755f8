// SPDX-License-Identifier: MIT
// GTUSER.BBS: one line of values cut at blanks. The door only reads it. Its
// table has one entry per value, counted from the left, in the shape of a
// line table (value k is entry k - 1).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dropfiles/line_table.h"

namespace dropfiles {

constexpr std::size_t kGtUserValues = 9;
constexpr int kGtUserReport = 45;

const LineTable& GtUserTable();

// The security level of the line's first character.
std::int32_t SecurityOfGtUserCode(char code);

// The nine values of the (stripped) line, each without its blanks; nothing
// when the line has fewer than the nine blanks that delimit them.
std::optional<std::vector<std::string>> GtUserValues(const std::string& line);

}  // namespace dropfiles
