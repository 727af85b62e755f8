// SPDX-License-Identifier: MIT
// CHAIN.TXT: up to 30 lines, one value a line. The door only reads it; its
// line table still says, line by line, what each one holds.
#pragma once

#include "dropfiles/line_table.h"

namespace dropfiles {

constexpr std::size_t kChainTxtLines = 30;
constexpr int kChainTxtReport = 130;

const LineTable& ChainTxtTable();

}  // namespace dropfiles
