// The caller's minutes as the record counts them: the minute of day now,
// the minutes in the door and used, and those left.
#pragma once

namespace tarvel {

struct Door;

// Brings NowMinute, MinutesInDoor, MinutesUsed and MinutesLeft up to the
// door's clock.
void UpdateTimeAccounting(Door& door);

}  // namespace tarvel
