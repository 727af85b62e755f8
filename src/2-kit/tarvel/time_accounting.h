// SPDX-License-Identifier: MIT
// The caller's minutes as the record counts them: the minute of day now,
// the minutes in the door and used, and those left; and the keyboard
// time-out as it bounds how long the caller may hold the door's output.
#pragma once

#include <cstdint>

namespace tarvel {

struct Door;
struct DoorState;

// The keyboard time-out in force, in seconds: one below a minute is taken
// as five.
std::int32_t KeyboardTimeout(const DoorState& s);
// Tells the link how long the caller may still hold its output: until the
// keyboard time-out comes (the serial component's LimitHold). SerialSend
// runs it before each send; the link is told again only when the last
// activity or the time-out has changed.
void LimitOutputHold(Door& door);

// Brings NowMinute, MinutesInDoor, MinutesUsed and MinutesLeft up to the
// door's clock.
void UpdateTimeAccounting(Door& door);

}  // namespace tarvel
