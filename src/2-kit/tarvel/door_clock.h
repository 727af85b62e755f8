// The clock as the kit counts with it: seconds and minutes of the day from
// the PC's time of day, and elapsed times that pass midnight (a negative
// difference has a day added).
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

// The clock time as a second of day, from the hh:mm:ss text.
std::int32_t SecondsSinceMidnight(dosio::Clock& clock);
// Minute of day of the clock (hours x 60 + minutes).
std::int16_t ClockMinute(dosio::Clock& clock);
// The present time as hh:mm.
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
