// SPDX-License-Identifier: MIT
// The clock as the kit counts with it: seconds and minutes of the day, and
// elapsed times that pass midnight (a negative difference has a day added).
//
// The time that passes (the caller's idle time and minutes, every wait and
// refresh interval) is counted on the run's clock: the PC's time of day as
// it stood when the door began, carried on by the steady clock. A step of
// the time of day during the run (an NTP correction, the change to or from
// daylight saving time) moves no count of the door: counted on the time of
// day itself, a step back of ten seconds made every waiting caller idle
// for a day. The time of day itself is only shown and written (the status
// line, the chat's notices, TARVEL.ERR, the drop files' times).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dosio {
class Clock;
}

namespace tarvel {

inline constexpr std::int32_t kSecondsPerDay = 86400;
inline constexpr int kMinutesPerDay = 1440;

// The run's clock. It reads the PC's time of day once, when it is made
// (with the Door, as the door begins), and from then on only the steady
// clock, whose every millisecond is one that passed. Without a step it
// reads as the time of day does, midnights included.
class RunClock {
 public:
  explicit RunClock(dosio::Clock& clock);
  // Milliseconds since the midnight before the door began; past the next
  // midnight it counts on (86,400,000 and more).
  std::int64_t Ms() const;

 private:
  dosio::Clock& clock_;
  std::int64_t startSteadyMs_;  // the steady clock when the door began
  std::int64_t startDayMs_;     // the time of day then, in milliseconds
};

// The run's clock as a second of day (below 86,400).
std::int32_t SecondsSinceMidnight(const RunClock& clock);
// Minute of day of the run's clock (hours x 60 + minutes, below 1440).
std::int16_t ClockMinute(const RunClock& clock);
// The PC's time of day as hh:mm, for what is shown or written.
std::string ClockHhMm(dosio::Clock& clock);
// Minute of day of an hh:mm text: hours from the first two characters,
// minutes from the last two.
std::int16_t MinuteOfHhMm(std::string_view hhmm, int place);

// Seconds from `earlier` to `later`, both seconds of day.
std::int32_t ElapsedSeconds(std::int32_t earlier, std::int32_t later);
// Minutes from `earlier` to `later`, both minutes of day.
int ElapsedMinutes(int earlier, int later);
// Whole minutes in a count of seconds, rounded down.
std::int64_t WholeMinutes(std::int64_t seconds);

}  // namespace tarvel
