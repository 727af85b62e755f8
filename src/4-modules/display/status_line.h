// SPDX-License-Identifier: MIT
// Rows 24 and 25 of the local screen: the status line with the caller's
// data, times and counters, or the sysop help page. Never sent to the caller.
#pragma once

namespace tarvel {
struct Door;
}

namespace display {

void ShowStatusLine(tarvel::Door& door);
void ToggleSysopHelp(tarvel::Door& door);

}  // namespace display
