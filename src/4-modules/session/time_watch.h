// SPDX-License-Identifier: MIT
// The caller's time limit, the keyboard time-out and the port refresh.
#pragma once

#include <cstdint>

namespace tarvel {
struct Door;
}  // namespace tarvel

namespace session {
// Ends the door on a keyboard time-out, when the caller's time is up, or
// when the caller held the door's output past the keyboard time-out.
void CheckTimeLimits(tarvel::Door& door);
void RefreshSerialPort(tarvel::Door& door);

}  // namespace session
