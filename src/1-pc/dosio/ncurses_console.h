// SPDX-License-Identifier: MIT
// The sysop's real terminal through ncurses: the video memory painted as
// CP437 glyphs in the 16 PC colours, and the sysop's keys decoded by
// terminfo into the PC's key strings.
#pragma once

#include <memory>

#include "dosio/console.h"

namespace dosio {

// A console on the terminal at these descriptors; nullptr when ncurses
// cannot start there (not a terminal, unknown TERM).
std::unique_ptr<LocalConsole> MakeNcursesConsole(int inputFd, int outputFd);

}  // namespace dosio
