// SPDX-License-Identifier: MIT
// DOOR.SYS: up to 52 lines, one value a line, or the short form: 31 lines
// and, after them, nothing but empty lines and ";" comments, which go back
// as they came. Its line table is shared by the reader here and the
// write-back (line_table.cpp).
#pragma once

#include "dropfiles/line_table.h"

namespace dropfiles {

constexpr std::size_t kDoorSysLines = 52;
constexpr std::size_t kDoorSysShortLines = 31;
constexpr int kDoorSysReport = 30;

const LineTable& DoorSysTable();
// Its first 31 rules: the lines of the short form.
const LineTable& DoorSysShortTable();
// The lines the BBS wrote go back, and no more: a file shorter than 32
// lines gets an empty line 32, and the directory rule adds lines only for
// directories the file did not have (set by the run). The short form's
// lines after 31 (empty, or comments) and lines after 52 follow as read.
LinesToWrite DoorSysLinesToWrite(const tarvel::Door& door);

}  // namespace dropfiles
