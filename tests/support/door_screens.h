// SPDX-License-Identifier: MIT
// The door's screens as its caller and its sysop see them, taken from the
// built door at work on a copy of the example node, for the README's
// pictures and for the tests that look at them.
//
// The example's DOOR.SYS caller (over the ratio limit) calls on a pty, as a
// BBS that runs its doors on standard input and output hands the door its
// caller (/FD). The caller's terminal shows what the door sends on the link
// on 80 x 25 cells, through the same DOS ANSI driver as the door's own
// console: a BBS terminal answers the door's cursor-position request, a
// plain one does not. The sysop watches on a tmux pane (TARVEL_CONSOLE),
// whose screen is captured with its colours. Each screen is taken once the
// door waits at the first page's prompt of the denial screen.
#pragma once

#include <string>
#include <vector>

#include "screen_cells.h"

namespace fakes {

struct DoorScreen {
  std::string name;  // a file name's stem: "caller-ansi", "sysop-help"...
  ScreenCells cells;
};

struct DoorScreensOptions {
  // The time of day the door's clock starts from ("1994-01-04 14:40:00",
  // UTC), through faketime, so that the sysop's status line shows the same
  // clock and minutes on every run; empty: the machine's clock.
  std::string clockStart;
};

// Runs the door twice and answers its screens, in this order:
//   caller-ansi   the caller's screen with a BBS terminal (ZEMBROL.ANS)
//   sysop-status  the sysop's screen at the same moment, the status line
//                 on rows 24 and 25
//   sysop-help    the same after the sysop's Home: the help page there
//   caller-plain  the same caller with a plain terminal (ZEMBROL.ASC)
// Needs tmux (and faketime for a clock start). Throws std::runtime_error
// when a screen did not come within its time, naming the screen and what
// was on it.
std::vector<DoorScreen> CaptureDoorScreens(const DoorScreensOptions& options);

}  // namespace fakes
