// The caller's time limit, the keyboard time-out and the port refresh.
#pragma once

#include <cstdint>

namespace tarvel {

struct Door;

// Ends the door on a keyboard time-out, when the caller's time is up, or
// when the caller held the door's output past the keyboard time-out.
void CheckTimeLimits(Door& door);
void RefreshSerialPort(Door& door);

}  // namespace tarvel
