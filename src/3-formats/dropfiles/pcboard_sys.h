// SPDX-License-Identifier: MIT
// PCBoard's own files as the door sees them: the 128-byte PCBOARD.SYS, the
// caller's 400-byte record in the PCBoard users file, and the callers log of
// 64-byte records. Both PCBoard drop-file kinds (PCBOARD.SYS and USERS.SYS)
// use these layouts; the reader of each kind is pcboard_sys.cpp or
// users_sys.cpp and its writer pcboard_sys_writer.cpp or users_sys_writer.cpp,
// and the parts the two kinds share are declared here once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dropfiles/record.h"

namespace tarvel {
struct Door;
}

namespace dropfiles {

constexpr std::size_t kPcbSysSize = 128;
constexpr std::size_t kPcbUserSize = 400;
constexpr std::size_t kCallerLogRecordSize = 64;
// A callers-log record: this many characters of text, then CR LF.
constexpr std::size_t kCallerLogTextWidth = 62;

// The lines reported with a run-time error of the PCBoard files. 50 is also
// the number of the missing-PCBOARD.SYS report.
enum PcbPlace : int {
  kPcbSysPlace = 50,
  kPcbDatPlace = 51,
  kUsersFilePlace = 52,
  kCallerLogPlace = 53,
};

// PCBOARD.SYS, record 1 of a file of 128-byte records.
namespace pcb_sys {
using enum FieldType;
inline constexpr Field kLocalDisplay{0, 2, kText, "LocalDisplay"};
inline constexpr Field kPrinterOn{2, 2, kText, "PrinterOn"};
inline constexpr Field kPageBell{4, 2, kText, "PageBell"};
inline constexpr Field kCallerAlarm{6, 2, kText, "CallerAlarm"};
inline constexpr Field kSysopNextFlag{8, 1, kChar, "SysopNextFlag"};
inline constexpr Field kErrorCorrecting{9, 2, kText, "ErrorCorrecting"};
inline constexpr Field kGraphics{11, 1, kChar, "GraphicsText"};
inline constexpr Field kNodeChatFlag{12, 1, kChar, "NodeChatFlag"};
inline constexpr Field kDteRate{13, 5, kText, "DteRate"};
inline constexpr Field kBaudRate{18, 5, kText, "BaudRate"};
inline constexpr Field kUserRecordNumber{23, 2, kInt16, "UserRecordNumber"};
inline constexpr Field kUserFirstName{25, 15, kText, "UserFirstName"};
inline constexpr Field kUserPassword{40, 12, kText, "UserPassword"};
inline constexpr Field kLogonMinute{52, 2, kInt16, "LogonMinute"};
inline constexpr Field kMinutesUsed{54, 2, kInt16, "MinutesUsed"};
inline constexpr Field kLogonTimeText{56, 5, kText, "LogonTimeText"};
inline constexpr Field kTimeAllowedMinutes{61, 2, kInt16, "TimeAllowedMinutes"};
// Kilobytes; the door keeps bytes (DownloadBytesAllowed).
inline constexpr Field kDownloadKAllowed{63, 2, kInt16, "DownloadBytesAllowed"};
inline constexpr Field kConferenceExitedFrom{65, 1, kChar,
                                             "ConferenceExitedFrom"};
inline constexpr Field kLanguageExtension{80, 4, kText, "LanguageExtension"};
inline constexpr Field kUserName{84, 25, kText, "UserName"};
// Read as the minutes left at start; written as the minutes left now.
inline constexpr Field kMinutesLeft{109, 2, kInt16, "TimeLeftMinutes"};
inline constexpr Field kNodeNumber{111, 1, kByte, "NodeNumber"};
inline constexpr Field kComPort{125, 1, kChar, "ComPort"};

inline constexpr Field kLayout[] = {
    kLocalDisplay,
    kPrinterOn,
    kPageBell,
    kCallerAlarm,
    kSysopNextFlag,
    kErrorCorrecting,
    kGraphics,
    kNodeChatFlag,
    kDteRate,
    kBaudRate,
    kUserRecordNumber,
    kUserFirstName,
    kUserPassword,
    kLogonMinute,
    kMinutesUsed,
    kLogonTimeText,
    kTimeAllowedMinutes,
    kDownloadKAllowed,
    kConferenceExitedFrom,
    kLanguageExtension,
    kUserName,
    kMinutesLeft,
    kNodeNumber,
    kComPort,
};
static_assert(LayoutFits(kLayout, kPcbSysSize));

// The record written when the caller is logged off: the four flags and the
// sysop's next-call flag as above, blanks from here to the end, so the next
// reader finds no connect speed.
constexpr std::size_t kLogoffBlankFrom = 9;
static_assert(kSysopNextFlag.offset + kSysopNextFlag.width == kLogoffBlankFrom);
}  // namespace pcb_sys

// The caller's record in the PCBoard users file: record UserRecordNumber of
// a file of 400-byte records. Bytes not named here (the name at 0, the
// password at 49, the last time on at 93, ...) are never touched.
namespace pcb_user {
using enum FieldType;
inline constexpr Field kUserCity{25, 24, kText, "UserCity"};
inline constexpr Field kDataPhone{61, 13, kText, "DataPhone"};
inline constexpr Field kHomePhone{74, 13, kText, "HomePhone"};
// yymmdd in the file, mm-dd-yy in the door.
inline constexpr Field kLastCallDate{87, 6, kText, "LastCallDate"};
inline constexpr Field kExpertMode{98, 1, kChar, "ExpertMode"};
inline constexpr Field kDefaultProtocol{99, 1, kChar, "DefaultProtocol"};
inline constexpr Field kLastNewFilesScan{101, 6, kText, "LastNewFilesScan"};
inline constexpr Field kSecurityLevel{107, 1, kByte, "SecurityLevel"};
inline constexpr Field kTimesOn{108, 2, kInt16, "TimesOn"};
inline constexpr Field kPageLength{110, 1, kByte, "PageLength"};
inline constexpr Field kUploadCount{111, 2, kInt16, "UploadCount"};
inline constexpr Field kDownloadCount{113, 2, kInt16, "DownloadCount"};
inline constexpr Field kUserComment{123, 30, kText, "UserComment"};
inline constexpr Field kMinutesUsedToday{183, 2, kInt16, "MinutesUsedToday"};
inline constexpr Field kExpirationDate{185, 6, kText, "ExpirationDate"};

inline constexpr Field kLayout[] = {
    kUserCity,    kDataPhone,        kHomePhone,        kLastCallDate,
    kExpertMode,  kDefaultProtocol,  kLastNewFilesScan, kSecurityLevel,
    kTimesOn,     kPageLength,       kUploadCount,      kDownloadCount,
    kUserComment, kMinutesUsedToday, kExpirationDate,
};
static_assert(LayoutFits(kLayout, kPcbUserSize));
}  // namespace pcb_user

// A record of the callers log: text, blank-padded or cut, then CR LF.
namespace caller_log {
using enum FieldType;
inline constexpr Field kLogText{0, kCallerLogTextWidth, kText, "log text"};
inline constexpr Field kLogLineEnd{kCallerLogTextWidth, 2, kText, "CR LF"};
inline constexpr Field kLayout[] = {kLogText, kLogLineEnd};
static_assert(LayoutFits(kLayout, kCallerLogRecordSize));
}  // namespace caller_log

// PCBOARD.SYS yes/no fields: -1 for exactly "-1", else 0; written "-1" or
// " 0".
std::int16_t PcbFlagValue(std::string_view text);
std::string PcbFlagText(std::int16_t flag);

// The users file's yymmdd and the door's mm-dd-yy. A text in neither form
// (not six digits, not the digits of mm-dd-yy) is kept as it stands both
// ways, so a blank date comes back blank.
std::string YymmddToMmDdYy(std::string_view yymmdd);
std::string MmDdYyToYymmdd(std::string_view mmddyy);
// The users-file last-call date as the door holds it (LastCallDate).
std::string UsersFileLastCallDate(ConstImage usersRecord);

// A security level or page length as the users file's one byte holds it:
// a value below 0 is stored as 0, one above 255 as 255.
std::uint8_t HeldToByte(std::int32_t value);

// Reading, shared by both kinds: the connect speed and port speed of the
// PCBOARD.SYS image (an empty connect speed means no caller is on line and
// ends the program at once, silently, with nothing written back); the
// PCBOARD.SYS fields that both kinds take; the users-file record.
void TakePcbSysSpeeds(tarvel::Door& door);
void TakeSharedPcbSysFields(tarvel::Door& door);
void ReadUsersFileRecord(tarvel::Door& door);

}  // namespace dropfiles

// The parts of the exit that both PCBoard writers share (defined with the
// PCBOARD.SYS writer).
namespace dropfiles {

// The name of the callers log: CallerLogPath and the node number's digits
// when it is above 0.
std::string CallerLogName(const tarvel::Door& door);
// Builds the exit's records in DoorState: the users-file fields into
// PcbUserRecord, then into PcbSysRecord the normal-return fields (the four
// flags, the sysop's next-call flag, graphics, node chat, the download
// kilobytes, the minutes used and left; the language too when
// `withLanguage` is set) or, on a hang-up, PcbSysLogoffRecord; on a
// hang-up with `withCallerLog`, makes sure the callers log can be opened
// for writing (created empty when missing), so that nothing has been
// written when it cannot.
void PrepareExit(tarvel::Door& door, bool hangUp, bool withCallerLog,
                 bool withLanguage);
// Writes what PrepareExit built: the caller's record of the users file,
// then record 1 of `pcbSysPath` (the log-off record on a hang-up, followed
// by the four log-off records of the callers log with `withCallerLog`).
void WriteExit(tarvel::Door& door, const std::string& pcbSysPath, bool hangUp,
               bool withCallerLog);

}  // namespace dropfiles
