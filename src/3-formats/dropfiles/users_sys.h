// SPDX-License-Identifier: MIT
// USERS.SYS: PCBoard's 258-byte drop record (a 40-byte header, then the
// caller's fixed user record). It comes with a PCBOARD.SYS beside it, and
// the caller's record of the PCBoard users file is read as well (layouts in
// pcboard_sys.h). Dates of USERS.SYS are PCBoard day numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dropfiles/record.h"

namespace dosio {
class Clock;
}

namespace tarvel {
struct Door;
struct DoorState;
}  // namespace tarvel

namespace dropfiles {

constexpr std::size_t kUsersSysSize = 258;
// The line reported with a run-time error of USERS.SYS itself.
constexpr int kUsersSysPlace = 60;

// USERS.SYS, record 1 of a file of 258-byte records. Bytes 0 to 38 are the
// rest of the header and stay as read.
namespace users_sys {
using enum FieldType;
inline constexpr Field kRecordUpdated{39, 1, kByte, "record updated"};
inline constexpr Field kUserName{40, 26, kText0, "UserName"};
inline constexpr Field kUserCity{66, 25, kText0, "UserCity"};
inline constexpr Field kUserPassword{91, 13, kText0, "UserPassword"};
inline constexpr Field kDataPhone{104, 14, kText, "DataPhone"};
inline constexpr Field kHomePhone{118, 14, kText, "HomePhone"};
inline constexpr Field kLastCallDay{132, 2, kInt16, "last call day number"};
inline constexpr Field kLastCallTime{134, 6, kText, "last call time"};
inline constexpr Field kExpertMode{140, 1, kByte, "ExpertMode"};
inline constexpr Field kDefaultProtocol{141, 1, kChar, "DefaultProtocol"};
inline constexpr Field kSecurityLevel{145, 2, kInt16, "SecurityLevel"};
inline constexpr Field kTimesOn{147, 2, kInt16, "TimesOn"};
inline constexpr Field kPageLength{149, 1, kByte, "PageLength"};
inline constexpr Field kUploadCount{150, 2, kInt16, "UploadCount"};
inline constexpr Field kDownloadCount{152, 2, kInt16, "DownloadCount"};
inline constexpr Field kDailyDownloadBytes{154, 4, kInt32,
                                           "DailyDownloadBytes"};
inline constexpr Field kUserComment{158, 31, kText0, "UserComment"};
// Read as the minutes used earlier today; written as the elapsed minutes.
inline constexpr Field kMinutesUsedToday{220, 2, kInt16, "MinutesUsedToday"};
inline constexpr Field kExpirationDay{222, 2, kInt16, "expiration day number"};
inline constexpr Field kLastConference{226, 2, kInt16, "LastConference"};
inline constexpr Field kTotalDownloadBytes{228, 4, kInt32,
                                           "TotalDownloadBytes"};
inline constexpr Field kTotalUploadBytes{232, 4, kInt32, "TotalUploadBytes"};
inline constexpr Field kDeleteFlag{236, 1, kByte, "DeleteFlag"};
inline constexpr Field kMessagesRead{250, 4, kInt32, "MessagesRead"};
inline constexpr Field kMessagesLeft{254, 4, kInt32, "MessagesLeft"};

inline constexpr Field kLayout[] = {
    kRecordUpdated,      kUserName,         kUserCity,      kUserPassword,
    kDataPhone,          kHomePhone,        kLastCallDay,   kLastCallTime,
    kExpertMode,         kDefaultProtocol,  kSecurityLevel, kTimesOn,
    kPageLength,         kUploadCount,      kDownloadCount, kDailyDownloadBytes,
    kUserComment,        kMinutesUsedToday, kExpirationDay, kLastConference,
    kTotalDownloadBytes, kTotalUploadBytes, kDeleteFlag,    kMessagesRead,
    kMessagesLeft,
};
static_assert(LayoutFits(kLayout, kUsersSysSize));
}  // namespace users_sys

// The PCBoard day number of a date: (year - 1900) * 36525 / 100 (remainder
// dropped) + the day + the days before the month in a common year (a month
// outside 2 to 12 adds nothing; no day for 29 February). 1 January 1900 is
// day 1. Dates after mid-1989 pass 32767: a 16-bit field stores the low 16
// bits, which PCBoard reads as an unsigned number.
std::int32_t PcbDayNumber(std::int32_t year, std::int32_t month,
                          std::int32_t day);
// Today's, from the system date (mm-dd-yyyy).
std::int32_t TodayDayNumber(dosio::Clock& clock);
// Two-digit years below this are 2000 + yy, the others 1900 + yy.
constexpr std::int32_t kYearPivot = 80;
// Whether a yymmdd text holds a date: six digits, a month 1 to 12 and a day
// 1 to 31 ("000000", PCBoard's "no date", and blanks do not).
bool HoldsYymmddDate(std::string_view yymmdd);
// Of a yymmdd text, the year 2000 + yy below the pivot (80), else 1900 +
// yy; 0 for a text that holds no date.
std::int32_t YymmddDayNumber(std::string_view yymmdd);

// The PCBOARD.SYS beside a USERS.SYS: the last 9 characters replaced.
std::string PcboardSysBeside(const std::string& usersSysPath);

// USERS.SYS offset 220 at exit: the sysop's adjustment plus the minutes
// used earlier today, plus this call's minutes when the caller is logged
// off. Error 6 at `place` when it does not fit 16 bits.
std::int16_t ElapsedMinutesToday(const tarvel::DoorState& state, int place);

}  // namespace dropfiles
