// SPDX-License-Identifier: MIT
// The PC's clock as the door sees it: time of day, date, the 18.2 Hz timer
// tick, and waiting. The host clock reads the system time and sleeps in
// poll(); the fake clock used by tests is virtual and only moves when the
// door waits, so a two-minute time-out costs a test nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "serial/host_handle.h"

namespace dosio {

struct ClockReading {
  int year = 1980;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Local time of day and date.
  virtual ClockReading Now() = 0;
  // Milliseconds on a steady scale that never goes back.
  virtual std::int64_t SteadyMs() = 0;
  // Waits `ms` milliseconds, or less when one of `ready` has something to
  // read (or hangs up); an absent handle is passed over. Returns true when
  // it ended because of one of them.
  virtual bool Wait(int ms, std::span<const serial::HostHandle> ready) = 0;
};

// The system time as DOS's TIME$ gives it: "hh:mm:ss".
std::string TimeText(Clock& clock);
// The system date as DOS's DATE$ gives it: "mm-dd-yyyy".
std::string DateText(Clock& clock);
// Ticks of the BIOS timer (18.2 per second) since the clock's origin.
std::int64_t TickCount(Clock& clock);

}  // namespace dosio
