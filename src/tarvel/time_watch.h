// The caller's time limit, the keyboard time-out and the port refresh.
#pragma once

#include <cstdint>

namespace tarvel {

struct Door;

// Seconds from an earlier second of day to a later one, across midnight.
std::int32_t ElapsedSeconds(std::int32_t earlier, std::int32_t later);
void UpdateTimeAccounting(Door& door);
void CheckTimeLimits(Door& door);
void RefreshSerialPort(Door& door);

}  // namespace tarvel
