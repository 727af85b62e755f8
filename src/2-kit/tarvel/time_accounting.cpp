// SPDX-License-Identifier: MIT
// The minute counts of tarvel/time_accounting.h. The minutes are counted on
// the run's clock's minute of day (a run that passes midnight counts on past
// 1440), which only the time that passed moves (tarvel/door_clock.h), and
// which the virtual clock of the tests drives exactly.
#include "tarvel/time_accounting.h"

#include <algorithm>

#include "tarvel/door.h"
#include "tarvel/door_clock.h"
#include "tarvel/errors.h"
#include "tarvel/text.h"

namespace tarvel {
namespace {

// Places of the accounting's run-time errors (a count that leaves its
// 16-bit field), reported as the line.
enum Place {
  kNowMinute = 1,
  kMinutesInDoor = 2,
  kMinutesUsed = 3,
};

// A time-out below a minute is taken as this one.
constexpr std::int16_t kShortTimeoutReplacement = 300;

}  // namespace

std::int32_t KeyboardTimeout(const DoorState& s) {
  return s.KeyboardTimeoutSeconds < 60 ? kShortTimeoutReplacement
                                       : s.KeyboardTimeoutSeconds;
}

void LimitOutputHold(Door& door) {
  DoorState& s = door.state;
  if (s.LocalMode != 0) return;
  RunState& run = door.run;
  std::int32_t timeout = KeyboardTimeout(s);
  if (run.holdLimitActivity == s.LastActivitySeconds &&
      run.holdLimitTimeout == timeout)
    return;
  run.holdLimitActivity = s.LastActivitySeconds;
  run.holdLimitTimeout = timeout;
  std::int32_t idle = s.LastActivitySeconds < 1
                          ? 0
                          : ElapsedSeconds(s.LastActivitySeconds,
                                           SecondsSinceMidnight(door.runClock));
  // The time-out comes once the idle seconds are past it.
  std::int32_t left = timeout + 1 - idle;
  door.pc.serial.LimitHold(std::max<std::int32_t>(left, 0) * 1000LL);
}

void UpdateTimeAccounting(Door& door) {
  UnderTrap(door, Module::kTarvel, [&] {
    DoorState& s = door.state;
    int now = ClockMinute(door.runClock);
    if (now < s.DoorStartMinute) now += kMinutesPerDay;
    s.NowMinute = tarvel::ToInt16(now, kNowMinute);
    s.MinutesInDoor = tarvel::ToInt16(
        static_cast<double>(s.NowMinute) - s.DoorStartMinute, kMinutesInDoor);
    int used = ElapsedMinutes(s.LogonMinute, s.NowMinute);
    s.MinutesUsed = tarvel::ToInt16(used, kMinutesUsed);
    double left = static_cast<double>(s.TimeLeftMinutes) - s.TimeAdjustMinutes -
                  s.MinutesInDoor;
    // A drop file's largest time with the sysop's minutes on top does not
    // fit; the caller keeps the most the field holds instead of the run
    // ending in an overflow report.
    s.MinutesLeft = tarvel::HeldToInt16(left < 1 ? 0 : left);
  });
}

}  // namespace tarvel
