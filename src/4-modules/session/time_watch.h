// The caller's time limit, the keyboard time-out and the port refresh.
#pragma once

#include <cstdint>

namespace tarvel {

struct Door;

void CheckTimeLimits(Door& door);
void RefreshSerialPort(Door& door);

}  // namespace tarvel
