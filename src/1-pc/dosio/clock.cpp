// SPDX-License-Identifier: MIT
// The clock texts of DOS (TIME$, DATE$) and the BIOS tick count.
#include "dosio/clock.h"

#include <cstdio>

namespace dosio {

std::string TimeText(Clock& clock) {
  ClockReading now = clock.Now();
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hour % 100,
                now.minute % 100, now.second % 100);
  return text;
}

std::string DateText(Clock& clock) {
  ClockReading now = clock.Now();
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", now.month % 100,
                now.day % 100, now.year % 10000);
  return text;
}

std::int64_t TickCount(Clock& clock) {
  // 1193180 / 65536 ticks per second, as the PC's timer chip runs.
  return clock.SteadyMs() * 1193180 / 65536 / 1000;
}

}  // namespace dosio
