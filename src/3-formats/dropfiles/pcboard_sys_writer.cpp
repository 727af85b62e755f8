// SPDX-License-Identifier: MIT
// The PCBOARD.SYS write-back, and the parts of it that the USERS.SYS
// write-back shares: the caller's record of the users file, the
// normal-return fields of PCBOARD.SYS, and the log-off output (the blanked
// PCBOARD.SYS and the four records of the callers log).
//
// Every writer here first checks the files it will write and builds every
// record in DoorState, and only then writes, one whole record per write, so
// that a failure found before the first write leaves every file as it was.
#include <algorithm>

#include "dosio/clock.h"
#include "dropfiles/pcboard_sys.h"
#include "dropfiles/record.h"
#include "dropfiles/writers.h"
#include "tarvel/door.h"
#include "tarvel/door_clock.h"
#include "tarvel/errors.h"
#include "tarvel/text.h"

namespace dropfiles {
namespace {

using dropfiles::ConstImage;
using dropfiles::Image;
using tarvel::Door;
using tarvel::DoorState;

// The four log-off records, in the order they are appended.
std::string CallerLogText(Door& door, int index) {
  const DoorState& s = door.state;
  switch (index) {
    case 0:
      return "      Logged off from (" + s.ProgramName + ")";
    case 1:
      return "      Minutes Used:" + tarvel::SignedForm(s.MinutesUsed);
    case 2: {
      std::string date = dosio::DateText(door.pc.clock);  // mm-dd-yyyy
      return date.substr(0, 6) + date.substr(8, 2) + " (" +
             tarvel::ClockHhMm(door.pc.clock) + ") (" +
             tarvel::Decimal(s.NodeNumber) + ") " + tarvel::Trim(s.UserName) +
             " Off Normally";
    }
    default:
      return std::string(dropfiles::kCallerLogTextWidth, '*');
  }
}

// Appends CallerLogRecord after the last whole record of the log: record
// number = length / 64 + 1, so a cut-off last record is written over.
void AppendCallerLogRecord(Door& door, const std::string& log) {
  std::int64_t size = 0;
  tarvel::Check(door.pc.disk.FileSize(log, size), dropfiles::kCallerLogPlace,
                log);
  std::int64_t recordSize = dropfiles::kCallerLogRecordSize;
  std::int64_t offset = size / recordSize * recordSize;
  std::string bytes = dropfiles::ImageBytes(door.state.CallerLogRecord);
  int error = offset == size ? door.pc.disk.AppendFile(log, bytes)
                             : door.pc.disk.WriteAt(log, offset, bytes);
  tarvel::Check(error, dropfiles::kCallerLogPlace, log);
}

// The flags that both the normal return and the log-off leave in
// PCBOARD.SYS: the local display, printer, page bell and caller alarm, and
// the sysop's next-call mark.
void PutPcbSysFlags(Image record, const DoorState& s) {
  using namespace dropfiles::pcb_sys;
  dropfiles::PutText(record, kLocalDisplay,
                     dropfiles::PcbFlagText(s.LocalDisplay));
  dropfiles::PutText(record, kPrinterOn, dropfiles::PcbFlagText(s.PrinterOn));
  dropfiles::PutText(record, kPageBell, dropfiles::PcbFlagText(s.PageBell));
  dropfiles::PutText(record, kCallerAlarm,
                     dropfiles::PcbFlagText(s.CallerAlarm));
  dropfiles::PutText(record, kSysopNextFlag, s.SysopNextFlag);
}

void StoreUsersFileFields(Door& door) {
  DoorState& s = door.state;
  Image u = s.PcbUserRecord;
  using namespace dropfiles::pcb_user;
  dropfiles::PutText(u, kUserCity, s.UserCity);
  dropfiles::PutText(u, kDataPhone, s.DataPhone);
  dropfiles::PutText(u, kHomePhone, s.HomePhone);
  // The date goes back in the users file's form only when the run changed
  // it; otherwise its bytes stay as PCBoard wrote them, a text that holds
  // no date among them.
  if (s.LastCallDate != dropfiles::UsersFileLastCallDate(u))
    dropfiles::PutText(u, kLastCallDate,
                       dropfiles::MmDdYyToYymmdd(s.LastCallDate));
  dropfiles::PutText(u, kExpertMode, s.ExpertMode);
  dropfiles::PutText(u, kDefaultProtocol, s.DefaultProtocol);
  dropfiles::PutText(u, kLastNewFilesScan, s.LastNewFilesScan);
  dropfiles::PutByte(u, kSecurityLevel, dropfiles::HeldToByte(s.SecurityLevel));
  dropfiles::PutInt16(u, kTimesOn, s.TimesOn);
  dropfiles::PutByte(u, kPageLength, dropfiles::HeldToByte(s.PageLength));
  dropfiles::PutLow16(u, kUploadCount, s.UploadCount);
  dropfiles::PutLow16(u, kDownloadCount, s.DownloadCount);
  dropfiles::PutText(u, kUserComment, s.UserComment);
  dropfiles::PutText(u, kExpirationDate, s.ExpirationDate);
}

void StorePcbSysReturnFields(Door& door, bool withLanguage) {
  DoorState& s = door.state;
  Image p = s.PcbSysRecord;
  using namespace dropfiles::pcb_sys;
  PutPcbSysFlags(p, s);
  dropfiles::PutText(p, kGraphics, s.GraphicsText);
  dropfiles::PutText(p, kNodeChatFlag, s.NodeChatFlag);
  dropfiles::PutInt16(
      p, kDownloadKAllowed,
      tarvel::ToInt16(s.DownloadBytesAllowed / 1024, dropfiles::kPcbSysPlace));
  dropfiles::PutInt16(p, kMinutesUsed, s.MinutesUsed);
  dropfiles::PutInt16(p, kMinutesLeft, s.MinutesLeft);
  if (withLanguage)
    dropfiles::PutText(p, kLanguageExtension,
                       tarvel::Trim(s.LanguageExtension));
}

}  // namespace

std::string CallerLogName(const Door& door) {
  const DoorState& s = door.state;
  if (s.NodeNumber > 0) return s.CallerLogPath + tarvel::Decimal(s.NodeNumber);
  return s.CallerLogPath;
}

namespace {

void PrepareLogOff(Door& door, bool withCallerLog) {
  DoorState& s = door.state;
  Image record = s.PcbSysLogoffRecord;
  std::fill(record.begin(), record.end(), ' ');
  using namespace dropfiles::pcb_sys;
  PutPcbSysFlags(record, s);
  if (withCallerLog)
    tarvel::Check(door.pc.disk.AppendFile(CallerLogName(door), ""),
                  dropfiles::kCallerLogPlace, CallerLogName(door));
}

void WriteLogOff(Door& door, const std::string& pcbSysPath,
                 bool withCallerLog) {
  DoorState& s = door.state;
  dropfiles::WriteRecord(door.pc.disk, pcbSysPath, 1, s.PcbSysLogoffRecord,
                         dropfiles::kPcbSysPlace);
  if (!withCallerLog) return;
  std::string log = CallerLogName(door);
  Image record = s.CallerLogRecord;
  for (int index = 0; index < 4; ++index) {
    dropfiles::PutText(record, dropfiles::caller_log::kLogText,
                       CallerLogText(door, index));
    dropfiles::PutText(record, dropfiles::caller_log::kLogLineEnd, "\r\n");
    AppendCallerLogRecord(door, log);
  }
}

}  // namespace

void PrepareExit(Door& door, bool hangUp, bool withCallerLog,
                 bool withLanguage) {
  StoreUsersFileFields(door);
  if (hangUp)
    PrepareLogOff(door, withCallerLog);
  else
    StorePcbSysReturnFields(door, withLanguage);
}

void WriteExit(Door& door, const std::string& pcbSysPath, bool hangUp,
               bool withCallerLog) {
  DoorState& s = door.state;
  dropfiles::WriteRecord(door.pc.disk, s.UsersFilePath, s.UserRecordNumber,
                         s.PcbUserRecord, dropfiles::kUsersFilePlace);
  if (hangUp)
    WriteLogOff(door, pcbSysPath, withCallerLog);
  else
    dropfiles::WriteRecord(door.pc.disk, pcbSysPath, 1, s.PcbSysRecord,
                           dropfiles::kPcbSysPlace);
}

void WritePcboardSys(Door& door) {
  tarvel::UnderTrap(door, tarvel::Module::kPutSys, [&] {
    DoorState& s = door.state;
    bool hangUp = s.HangUpRequested == 1;
    bool withCallerLog = hangUp && s.LocalMode == 0;
    dropfiles::CheckRecord(door.pc.disk, s.UsersFilePath, s.UserRecordNumber,
                           dropfiles::kPcbUserSize, dropfiles::kUsersFilePlace);
    dropfiles::CheckRecord(door.pc.disk, s.DropFilePath, 1,
                           dropfiles::kPcbSysSize, dropfiles::kPcbSysPlace);
    PrepareExit(door, hangUp, withCallerLog, true);
    WriteExit(door, s.DropFilePath, hangUp, withCallerLog);
  });
}

}  // namespace dropfiles
