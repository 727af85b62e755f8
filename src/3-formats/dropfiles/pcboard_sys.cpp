// SPDX-License-Identifier: MIT
// PCBOARD.SYS and the caller's record of the PCBoard users file: the reader.
#include "dropfiles/pcboard_sys.h"

#include <algorithm>

#include "dropfiles/readers.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"
#include "tarvel/report_error.h"
#include "tarvel/text.h"

namespace dropfiles {

using tarvel::Int16Value;
using tarvel::Trim;
using tarvel::Upper;

namespace {

using tarvel::Door;
using tarvel::DoorState;

// A direct range test, so the answer does not depend on the locale, and a char with its high bit
// set, negative where char is signed, is simply not a digit.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// True for an empty text too, so the callers below fix the length first.
bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), IsDigit);
}

// Only the shape is tested, not the calendar: "999999" passes as a date.
bool IsYymmdd(std::string_view text) {
  return text.size() == 6 && AllDigits(text);
}

// The length test comes first, so that the indexes and substr calls after it stay within the text.
bool IsMmDdYy(std::string_view text) {
  return text.size() == 8 && text[2] == '-' && text[5] == '-' &&
         AllDigits(text.substr(0, 2)) && AllDigits(text.substr(3, 2)) &&
         AllDigits(text.substr(6, 2));
}

// The users-file fields that only the PCBOARD.SYS kind takes; the USERS.SYS
// kind takes the caller's data from USERS.SYS instead.
void TakeUsersFileFields(Door& door) {
  // Runs after ReadUsersFileRecord has filled PcbUserRecord. Names and phones are trimmed, while
  // dates and the comment keep their full field width.
  DoorState& s = door.state;
  ConstImage u = s.PcbUserRecord;
  s.UserCity = Trim(GetText(u, pcb_user::kUserCity));
  s.DataPhone = Trim(GetText(u, pcb_user::kDataPhone));
  s.HomePhone = Trim(GetText(u, pcb_user::kHomePhone));
  // Turned into the door's form here, whereas the new-files scan and expiration dates below stay
  // as the file's own text.
  s.LastCallDate = UsersFileLastCallDate(u);
  s.ExpertMode = GetChar(u, pcb_user::kExpertMode);
  s.DefaultProtocol = GetChar(u, pcb_user::kDefaultProtocol);
  s.LastNewFilesScan = GetText(u, pcb_user::kLastNewFilesScan);
  s.SecurityLevel = GetByte(u, pcb_user::kSecurityLevel);
  s.TimesOn = GetInt16(u, pcb_user::kTimesOn);
  s.PageLength = static_cast<std::int16_t>(GetByte(u, pcb_user::kPageLength));
  // The file's counters are unsigned 16-bit numbers, so one above 32767 turns negative here: 40000
  // reads as -25536. The writer stores the low 16 bits, which gives the same bytes back.
  s.UploadCount = GetInt16(u, pcb_user::kUploadCount);
  s.DownloadCount = GetInt16(u, pcb_user::kDownloadCount);
  s.UserComment = GetText(u, pcb_user::kUserComment);
  s.MinutesUsedToday = GetInt16(u, pcb_user::kMinutesUsedToday);
  s.ExpirationDate = GetText(u, pcb_user::kExpirationDate);
}

}  // namespace

// Only the exact two characters count, so "1 " is a no. A field of "0 " reads as 0 and would be
// written back as " 0".
std::int16_t PcbFlagValue(std::string_view text) {
  return text == "-1" ? -1 : 0;
}

// Both texts are two characters wide and so fill the flag's field. A value other than -1 counts as
// no.
std::string PcbFlagText(std::int16_t flag) { return flag == -1 ? "-1" : " 0"; }

// "931223" is cut into "12", "23" and "93" and gives "12-23-93".
std::string YymmddToMmDdYy(std::string_view yymmdd) {
  if (!IsYymmdd(yymmdd)) return std::string(yymmdd);
  return std::string(yymmdd.substr(2, 2)) + "-" +
         std::string(yymmdd.substr(4, 2)) + "-" +
         std::string(yymmdd.substr(0, 2));
}

// The year moves back to the front: "12-23-93" gives "931223".
std::string MmDdYyToYymmdd(std::string_view mmddyy) {
  if (!IsMmDdYy(mmddyy)) return std::string(mmddyy);
  return std::string(mmddyy.substr(6, 2)) + std::string(mmddyy.substr(0, 2)) +
         std::string(mmddyy.substr(3, 2));
}

// StoreUsersFileFields compares LastCallDate with this same result to see whether the run changed
// the date, so reader and writer must both go through here.
std::string UsersFileLastCallDate(ConstImage usersRecord) {
  return YymmddToMmDdYy(Trim(GetText(usersRecord, pcb_user::kLastCallDate)));
}

// The clamp must come before the cast, which alone would wrap: 256 would become 0, while here it
// is held at 255.
std::uint8_t HeldToByte(std::int32_t value) {
  return static_cast<std::uint8_t>(std::clamp<std::int32_t>(value, 0, 255));
}

// Needs PcbSysRecord already read, and comes before the other fields are taken, so that a blanked
// record ends the run before PCBOARD.DAT or the users file is opened.
void TakePcbSysSpeeds(Door& door) {
  DoorState& s = door.state;
  ConstImage p = s.PcbSysRecord;
  // Upper case makes a local log-on written as "Local" read "LOCAL".
  s.BaudRate = Upper(Trim(GetText(p, pcb_sys::kBaudRate)));
  s.DteRate = Trim(GetText(p, pcb_sys::kDteRate));
  if (!s.BaudRate.empty()) return;
  // No caller on line (a PCBOARD.SYS blanked at a log-off): the BBS gets
  // control back with its files untouched.
  tarvel::JournalNotice(door,
                        "PCBOARD.SYS has no caller on line (its speed is "
                        "blank): the run ends with nothing written back");
  // Must precede EndProgram, from which control does not come back here.
  door.run.config.reset();
  tarvel::EndProgram(door, 0);
}

void TakeSharedPcbSysFields(Door& door) {
  DoorState& s = door.state;
  ConstImage p = s.PcbSysRecord;
  s.LocalDisplay = PcbFlagValue(GetText(p, pcb_sys::kLocalDisplay));
  s.PrinterOn = PcbFlagValue(GetText(p, pcb_sys::kPrinterOn));
  s.PageBell = PcbFlagValue(GetText(p, pcb_sys::kPageBell));
  s.CallerAlarm = PcbFlagValue(GetText(p, pcb_sys::kCallerAlarm));
  // Kept untrimmed: ReadPcbDat compares it with a single blank to decide whether the exit-to-DOS
  // setting may fill it in.
  s.SysopNextFlag = GetChar(p, pcb_sys::kSysopNextFlag);
  // Yes is 1 here, not the -1 of the flags above.
  s.ErrorCorrecting = GetText(p, pcb_sys::kErrorCorrecting) == "-1" ? 1 : 0;
  // Anything but a capital "Y" means no graphics; the normal return then writes "N" over it.
  bool graphics = GetChar(p, pcb_sys::kGraphics) == "Y";
  s.GraphicsText = graphics ? "Y" : "N";
  s.GraphicsMode = graphics ? -1 : 0;
  s.NodeChatFlag = GetChar(p, pcb_sys::kNodeChatFlag);
  s.UserRecordNumber = GetInt16(p, pcb_sys::kUserRecordNumber);
  // Record 1 of the users file is the sysop's own.
  s.IsSysop = s.UserRecordNumber == 1 ? 1 : 0;
  s.UserFirstName = Trim(GetText(p, pcb_sys::kUserFirstName));
  s.LogonMinute = GetInt16(p, pcb_sys::kLogonMinute);
  s.LogonTimeText = GetText(p, pcb_sys::kLogonTimeText);
  s.TimeAllowedMinutes = GetInt16(p, pcb_sys::kTimeAllowedMinutes);
  // Widened to 32 bits before the multiplication: 300 kilobytes make 307200 bytes, more than a
  // 16-bit integer holds.
  s.DownloadBytesAllowed =
      std::int32_t{GetInt16(p, pcb_sys::kDownloadKAllowed)} * 1024;
  s.ConferenceExitedFrom = GetChar(p, pcb_sys::kConferenceExitedFrom);
  s.TimeLeftMinutes = GetInt16(p, pcb_sys::kMinutesLeft);
  s.NodeNumber = static_cast<std::int16_t>(GetByte(p, pcb_sys::kNodeNumber));
  // The port is a digit character, "2" for 2, while the node number above is the byte's own value.
  s.ComPort = Int16Value(GetChar(p, pcb_sys::kComPort), kPcbSysPlace);
}

// Needs UserRecordNumber from TakeSharedPcbSysFields and UsersFilePath from ReadPcbDat, so it
// follows both.
void ReadUsersFileRecord(Door& door) {
  DoorState& s = door.state;
  ReadRecord(door.pc.disk, s.UsersFilePath, s.UserRecordNumber, s.PcbUserRecord,
             kUsersFilePlace);
}

// The order is fixed: PCBOARD.SYS gives the record number, PCBOARD.DAT the path of the users file,
// and only then can the caller's record be read.
void ReadPcboardSys(Door& door) {
  DoorState& s = door.state;
  // Set before ReadPcbDat, which picks the way to derive the path of PCBOARD.DAT by this kind.
  s.DropFileKind = kPcboardSys;
  CheckDropFile(door, s.DropFilePath, kPcbSysPlace);
  ReadRecord(door.pc.disk, s.DropFilePath, 1, s.PcbSysRecord, kPcbSysPlace);
  TakePcbSysSpeeds(door);
  TakeSharedPcbSysFields(door);
  ConstImage p = s.PcbSysRecord;
  s.UserPassword = Trim(GetText(p, pcb_sys::kUserPassword));
  s.MinutesUsed = GetInt16(p, pcb_sys::kMinutesUsed);
  // Keeps its blanks, four of them when no language is set; the writer trims it.
  s.LanguageExtension = GetText(p, pcb_sys::kLanguageExtension);
  s.UserName = Trim(GetText(p, pcb_sys::kUserName));
  ReadPcbDat(door);
  ReadUsersFileRecord(door);
  TakeUsersFileFields(door);
}

}  // namespace dropfiles
