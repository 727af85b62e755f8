// SPDX-License-Identifier: MIT
// USERS.SYS with its PCBOARD.SYS and the users file: the reader.
#include "dropfiles/users_sys.h"

#include "dosio/clock.h"
#include "dosio/routines.h"
#include "dropfiles/pcboard_sys.h"
#include "dropfiles/readers.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"
#include "tarvel/report_error.h"
#include "tarvel/text.h"

namespace dropfiles {

using tarvel::Int32Value;
using tarvel::ToInt16;
using tarvel::Trim;

namespace {

using tarvel::Door;
using tarvel::DoorState;

// Days before each month in a common year; January adds nothing.
constexpr std::int32_t kDaysBeforeMonth[13] = {
    0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// A piece that starts at or past the end counts as 0, because substr throws for a start past the
// end. A length that runs over the end is cut off there.
std::int32_t Value(std::string_view text, std::size_t start,
                   std::size_t length) {
  if (start >= text.size()) return 0;
  return Int32Value(text.substr(start, length), kUsersSysPlace);
}

// Without its PCBOARD.SYS the USERS.SYS run cannot go on: a notice on the
// local screen, a wait a key can end, and the end of the program with
// nothing written back and nothing logged.
[[noreturn]] void PcboardSysUnreadable(Door& door) {
  dosio::VideoMemory& video = door.pc.video;
  video.Bell();
  video.PrintLine("Error reading PCBOARD.SYS");
  dosio::DelaySecondsOrKey(door.pc, 4);
  tarvel::JournalNotice(door,
                        "Error reading PCBOARD.SYS: the USERS.SYS run ends "
                        "with nothing written back");
  door.run.config.reset();
  tarvel::EndProgram(door, 0);
}

// The size is checked before the read, so a missing file, or one shorter than a record, ends in
// the notice and does not reach ReadRecord, which would report a run-time error.
void ReadPcboardSysBeside(Door& door, const std::string& path) {
  std::int64_t size = 0;
  if (!door.pc.disk.CanOpen(path) || door.pc.disk.FileSize(path, size) != 0 ||
      size < static_cast<std::int64_t>(kPcbSysSize))
    PcboardSysUnreadable(door);
  ReadRecord(door.pc.disk, path, 1, door.state.PcbSysRecord, kPcbSysPlace);
}

// This runs last in ReadUsersSys, so where an earlier step has set the same field of the state,
// the USERS.SYS value is the one that stays.
void TakeUsersSysFields(Door& door) {
  DoorState& s = door.state;
  ConstImage r = s.UsersSysRecord;
  using namespace users_sys;
  s.UserName = GetText0(r, kUserName);
  s.UserCity = GetText0(r, kUserCity);
  s.UserPassword = GetText0(r, kUserPassword);
  s.DataPhone = Trim(GetText(r, kDataPhone));
  s.HomePhone = Trim(GetText(r, kHomePhone));
  // Only the byte value 1 means expert; every other value gives N, even the letter Y.
  s.ExpertMode.assign(1, GetByte(r, kExpertMode) == 1 ? 'Y' : 'N');
  s.DefaultProtocol = GetChar(r, kDefaultProtocol);
  s.SecurityLevel = GetInt16(r, kSecurityLevel);
  s.TimesOn = GetInt16(r, kTimesOn);
  s.PageLength = static_cast<std::int16_t>(GetByte(r, kPageLength));
  s.UploadCount = GetInt16(r, kUploadCount);
  s.DownloadCount = GetInt16(r, kDownloadCount);
  s.DailyDownloadBytes = GetInt32(r, kDailyDownloadBytes);
  s.UserComment = GetText0(r, kUserComment);
  s.MinutesUsedToday = GetInt16(r, kMinutesUsedToday);
  s.LastConference = GetInt16(r, kLastConference);
  s.TotalDownloadBytes = GetInt32(r, kTotalDownloadBytes);
  s.TotalUploadBytes = GetInt32(r, kTotalUploadBytes);
  s.DeleteFlag = static_cast<std::int16_t>(GetByte(r, kDeleteFlag));
  // The state keeps the low 16 bits, so 70000 becomes 4464. PutCounter in the write-back compares
  // with the same cut to tell an unchanged counter, so the two must stay alike.
  s.MessagesRead = static_cast<std::int16_t>(GetInt32(r, kMessagesRead));
  s.MessagesLeft = static_cast<std::int16_t>(GetInt32(r, kMessagesLeft));
}

}  // namespace

std::int32_t PcbDayNumber(std::int32_t year, std::int32_t month,
                          std::int32_t day) {
  // The product comes before the division so that the quarter days add up. For 15 January 1993: 93
  // * 36525 / 100 is 33968, plus 15 is 33983.
  std::int32_t number = (year - 1900) * 36525 / 100 + day;
  // The range test also keeps the index inside the table.
  if (month >= 2 && month <= 12) number += kDaysBeforeMonth[month];
  return number;
}

std::int32_t TodayDayNumber(dosio::Clock& clock) {
  std::string date = dosio::DateText(clock);  // mm-dd-yyyy
  std::string_view text = date;
  // The year is the last four characters. The size test keeps the unsigned subtraction from
  // wrapping on a shorter text.
  std::int32_t year = Int32Value(
      text.substr(text.size() >= 4 ? text.size() - 4 : 0), kUsersSysPlace);
  return PcbDayNumber(year, Value(text, 0, 2), Value(text, 3, 2));
}

bool HoldsYymmddDate(std::string_view yymmdd) {
  if (yymmdd.size() != 6) return false;
  // Letters, signs and blanks are refused here, so only digits reach the number conversion below.
  for (char c : yymmdd)
    if (c < '0' || c > '9') return false;
  std::int32_t month = Value(yymmdd, 2, 2), day = Value(yymmdd, 4, 2);
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// The result 0 cannot be mistaken for a date: the earliest one the pivot allows, 1 January 1980,
// is day 29221.
std::int32_t YymmddDayNumber(std::string_view yymmdd) {
  if (!HoldsYymmddDate(yymmdd)) return 0;
  // The pivot of the two-digit year: 80 to 99 are 1980 to 1999, 00 to 79
  // are 2000 to 2079 (no BBS caller's date lies before 1980).
  std::int32_t yy = Value(yymmdd, 0, 2);
  std::int32_t year = yy < kYearPivot ? 2000 + yy : 1900 + yy;
  return PcbDayNumber(year, Value(yymmdd, 2, 2), Value(yymmdd, 4, 2));
}

std::string PcboardSysBeside(const std::string& usersSysPath) {
  // "PCBOARD\USERS.SYS" has 17 characters, so 8 are kept and the folder with its backslash stays.
  // A path shorter than 9 characters gives the bare file name.
  std::size_t keep = usersSysPath.size() >= 9 ? usersSysPath.size() - 9 : 0;
  return usersSysPath.substr(0, keep) + "PCBOARD.SYS";
}

std::int16_t ElapsedMinutesToday(const DoorState& state, int place) {
  // The sum is made in 32 bits so that an overflow reaches ToInt16 whole: 32767 + 25 arrives as
  // 32792 and is reported.
  std::int32_t minutes =
      std::int32_t{state.TimeAdjustMinutes} + state.MinutesUsedToday;
  if (state.HangUpRequested == 1) minutes += state.MinutesUsed;
  return ToInt16(minutes, place);
}

void ReadUsersSys(Door& door) {
  DoorState& s = door.state;
  s.DropFileKind = kUsersSys;
  // This comes before the other reads: the two Take steps need the record it fills, and the users
  // file is read at the record number PCBOARD.SYS gives.
  ReadPcboardSysBeside(door, PcboardSysBeside(s.DropFilePath));
  TakePcbSysSpeeds(door);
  TakeSharedPcbSysFields(door);
  ReadPcbDat(door);
  ReadUsersFileRecord(door);
  ConstImage u = s.PcbUserRecord;
  // These three dates come from the users file because USERS.SYS holds the last call and the
  // expiration as day numbers, which are not turned back into dates here.
  s.LastCallDate = UsersFileLastCallDate(u);
  s.LastNewFilesScan = GetText(u, pcb_user::kLastNewFilesScan);
  s.ExpirationDate = GetText(u, pcb_user::kExpirationDate);
  // USERS.SYS has no check of its own: missing is error 53, short is 62.
  ReadRecord(door.pc.disk, s.DropFilePath, 1, s.UsersSysRecord, kUsersSysPlace);
  TakeUsersSysFields(door);
}

}  // namespace dropfiles
