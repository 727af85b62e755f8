// SPDX-License-Identifier: MIT
// The kit's clock arithmetic on the PC's time of day.
#include "tarvel/door_clock.h"

#include "dosio/clock.h"
#include "tarvel/text.h"

namespace tarvel {

namespace {

constexpr std::int64_t kMsPerSecond = 1000;

// The whole units of `ms` within a cycle of `cycle` units, also for a
// count before the start (a test's clock may be set back).
std::int64_t UnitsInCycle(std::int64_t ms, std::int64_t unitMs,
                          std::int64_t cycle) {
  std::int64_t units = ms / unitMs - (ms % unitMs < 0 ? 1 : 0);
  return (units % cycle + cycle) % cycle;
}

}  // namespace

RunClock::RunClock(dosio::Clock& clock)
    : clock_(clock), startSteadyMs_(clock.SteadyMs()) {
  dosio::ClockReading now = clock.Now();
  startDayMs_ =
      ((now.hour * 60LL + now.minute) * 60 + now.second) * kMsPerSecond +
      now.millisecond;
}

std::int64_t RunClock::Ms() const {
  return startDayMs_ + (clock_.SteadyMs() - startSteadyMs_);
}

std::int32_t SecondsSinceMidnight(const RunClock& clock) {
  return static_cast<std::int32_t>(
      UnitsInCycle(clock.Ms(), kMsPerSecond, kSecondsPerDay));
}

std::int16_t ClockMinute(const RunClock& clock) {
  return static_cast<std::int16_t>(
      UnitsInCycle(clock.Ms(), 60 * kMsPerSecond, kMinutesPerDay));
}

std::string ClockHhMm(dosio::Clock& clock) {
  return dosio::TimeText(clock).substr(0, 5);
}

// Taking the minutes from the end makes the separator irrelevant: "09:30" and "0930" both give 9 *
// 60 + 30 = 570. The size test keeps size() - 2 from wrapping round on a text shorter than two
// characters.
std::int16_t MinuteOfHhMm(std::string_view hhmm, int place) {
  std::string_view hours = hhmm.substr(0, 2);
  std::string_view minutes =
      hhmm.size() >= 2 ? hhmm.substr(hhmm.size() - 2) : hhmm;
  return ToInt16(NumericValue(hours) * 60 + NumericValue(minutes), place);
}

// From 86390 to 10 the difference is -86380, and adding a day gives 20. Only one midnight can be
// bridged, so spans of a day or more are not told apart from shorter ones.
std::int32_t ElapsedSeconds(std::int32_t earlier, std::int32_t later) {
  std::int32_t elapsed = later - earlier;
  return elapsed < 0 ? elapsed + kSecondsPerDay : elapsed;
}

int ElapsedMinutes(int earlier, int later) {
  int elapsed = later - earlier;
  return elapsed < 0 ? elapsed + kMinutesPerDay : elapsed;
}

// Integer division cuts towards zero, so a negative remainder needs one less: -90 gives -1
// remainder -30, hence -2, while -120 stays -2.
std::int64_t WholeMinutes(std::int64_t seconds) {
  std::int64_t minutes = seconds / 60;
  return seconds % 60 < 0 ? minutes - 1 : minutes;
}

}  // namespace tarvel
