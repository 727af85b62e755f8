// SPDX-License-Identifier: MIT
// The sysop chat: a shared typing screen for sysop and caller.
#pragma once

namespace tarvel {
struct Door;
}  // namespace tarvel

namespace session {
void SysopChat(tarvel::Door& door);

// The length of a chat in minutes from the minutes of day at its start and
// at its end; a chat that runs past midnight ends on the next day.
int ChatMinutes(int startMinute, int endMinute);

}  // namespace session
