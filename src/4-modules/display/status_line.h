// SPDX-License-Identifier: MIT
// Rows 24 and 25 of the local screen: the status line with the caller's
// data, times and counters, or the sysop help page. Never sent to the caller.
#pragma once

#include <string_view>

namespace tarvel {
struct Door;
}

namespace display {

void ShowStatusLine(tarvel::Door& door);
// The help page in or out. Row 25 of the page is `functionKeys`, the
// sysop's function keys with their flags, as the keys' owner words them.
void ToggleSysopHelp(tarvel::Door& door, std::string_view functionKeys);

}  // namespace display
