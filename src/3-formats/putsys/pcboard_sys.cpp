// The PCBOARD.SYS write-back, and the parts of it that the USERS.SYS
// write-back shares: the caller's record of the users file, the
// normal-return fields of PCBOARD.SYS, and the log-off output (the blanked
// PCBOARD.SYS and the four records of the callers log).
//
// Every writer here first checks the files it will write and builds every
// record in DoorState, and only then writes, one whole record per write, so
// that a failure found before the first write leaves every file as it was.
#include "getsys/pcboard_sys.h"

#include <algorithm>

#include "dosio/clock.h"
#include "getsys/record.h"
#include "putsys/writers.h"
#include "tarvel/door.h"
#include "tarvel/door_clock.h"
#include "tarvel/errors.h"
#include "tarvel/text.h"

namespace putsys {
namespace {

using getsys::ConstImage;
using getsys::Image;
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
      return std::string(getsys::kCallerLogTextWidth, '*');
  }
}

// Appends CallerLogRecord after the last whole record of the log: record
// number = length / 64 + 1, so a cut-off last record is written over.
void AppendCallerLogRecord(Door& door, const std::string& log) {
  std::int64_t size = 0;
  tarvel::Check(door.pc.disk.FileSize(log, size), getsys::kCallerLogPlace, log);
  std::int64_t recordSize = getsys::kCallerLogRecordSize;
  std::int64_t offset = size / recordSize * recordSize;
  std::string bytes = getsys::ImageBytes(door.state.CallerLogRecord);
  int error = offset == size ? door.pc.disk.AppendFile(log, bytes)
                             : door.pc.disk.WriteAt(log, offset, bytes);
  tarvel::Check(error, getsys::kCallerLogPlace, log);
}

}  // namespace

void StoreUsersFileFields(Door& door) {
  DoorState& s = door.state;
  Image u = s.PcbUserRecord;
  using namespace getsys::pcb_user;
  getsys::PutText(u, kUserCity, s.UserCity);
  getsys::PutText(u, kDataPhone, s.DataPhone);
  getsys::PutText(u, kHomePhone, s.HomePhone);
  // The date goes back in the users file's form only when the run changed
  // it; otherwise its bytes stay as PCBoard wrote them, a text that holds
  // no date among them.
  if (s.LastCallDate != getsys::UsersFileLastCallDate(u))
    getsys::PutText(u, kLastCallDate, getsys::MmDdYyToYymmdd(s.LastCallDate));
  getsys::PutText(u, kExpertMode, s.ExpertMode);
  getsys::PutText(u, kDefaultProtocol, s.DefaultProtocol);
  getsys::PutText(u, kLastNewFilesScan, s.LastNewFilesScan);
  getsys::PutByte(u, kSecurityLevel, getsys::HeldToByte(s.SecurityLevel));
  getsys::PutInt16(u, kTimesOn, s.TimesOn);
  getsys::PutByte(u, kPageLength, getsys::HeldToByte(s.PageLength));
  getsys::PutLow16(u, kUploadCount, s.UploadCount);
  getsys::PutLow16(u, kDownloadCount, s.DownloadCount);
  getsys::PutText(u, kUserComment, s.UserComment);
  getsys::PutText(u, kExpirationDate, s.ExpirationDate);
}

void StorePcbSysReturnFields(Door& door, bool withLanguage) {
  DoorState& s = door.state;
  Image p = s.PcbSysRecord;
  using namespace getsys::pcb_sys;
  getsys::PutText(p, kLocalDisplay, getsys::PcbFlagText(s.LocalDisplay));
  getsys::PutText(p, kPrinterOn, getsys::PcbFlagText(s.PrinterOn));
  getsys::PutText(p, kPageBell, getsys::PcbFlagText(s.PageBell));
  getsys::PutText(p, kCallerAlarm, getsys::PcbFlagText(s.CallerAlarm));
  getsys::PutText(p, kSysopNextFlag, s.SysopNextFlag);
  getsys::PutText(p, kGraphics, s.GraphicsText);
  getsys::PutText(p, kNodeChatFlag, s.NodeChatFlag);
  getsys::PutInt16(
      p, kDownloadKAllowed,
      tarvel::ToInt16(s.DownloadBytesAllowed / 1024, getsys::kPcbSysPlace));
  getsys::PutInt16(p, kMinutesUsed, s.MinutesUsed);
  getsys::PutInt16(p, kMinutesLeft, s.MinutesLeft);
  if (withLanguage)
    getsys::PutText(p, kLanguageExtension, tarvel::Trim(s.LanguageExtension));
}

std::string CallerLogName(const Door& door) {
  const DoorState& s = door.state;
  if (s.NodeNumber > 0) return s.CallerLogPath + tarvel::Decimal(s.NodeNumber);
  return s.CallerLogPath;
}

void PrepareLogOff(Door& door, bool withCallerLog) {
  DoorState& s = door.state;
  Image record = s.PcbSysLogoffRecord;
  std::fill(record.begin(), record.end(), ' ');
  using namespace getsys::pcb_sys;
  getsys::PutText(record, kLocalDisplay, getsys::PcbFlagText(s.LocalDisplay));
  getsys::PutText(record, kPrinterOn, getsys::PcbFlagText(s.PrinterOn));
  getsys::PutText(record, kPageBell, getsys::PcbFlagText(s.PageBell));
  getsys::PutText(record, kCallerAlarm, getsys::PcbFlagText(s.CallerAlarm));
  getsys::PutText(record, kSysopNextFlag, s.SysopNextFlag);
  if (withCallerLog)
    tarvel::Check(door.pc.disk.AppendFile(CallerLogName(door), ""),
                  getsys::kCallerLogPlace, CallerLogName(door));
}

void WriteLogOff(Door& door, const std::string& pcbSysPath,
                 bool withCallerLog) {
  DoorState& s = door.state;
  getsys::WriteRecord(door.pc.disk, pcbSysPath, 1, s.PcbSysLogoffRecord,
                      getsys::kPcbSysPlace);
  if (!withCallerLog) return;
  std::string log = CallerLogName(door);
  Image record = s.CallerLogRecord;
  for (int index = 0; index < 4; ++index) {
    getsys::PutText(record, getsys::caller_log::kLogText,
                    CallerLogText(door, index));
    getsys::PutText(record, getsys::caller_log::kLogLineEnd, "\r\n");
    AppendCallerLogRecord(door, log);
  }
}

void WritePcboardSys(Door& door) {
  tarvel::UnderTrap(door, tarvel::Module::kPutSys, [&] {
    DoorState& s = door.state;
    bool hangUp = s.HangUpRequested == 1;
    bool withCallerLog = hangUp && s.LocalMode == 0;
    getsys::CheckRecord(door.pc.disk, s.UsersFilePath, s.UserRecordNumber,
                        getsys::kPcbUserSize, getsys::kUsersFilePlace);
    getsys::CheckRecord(door.pc.disk, s.DropFilePath, 1, getsys::kPcbSysSize,
                        getsys::kPcbSysPlace);
    StoreUsersFileFields(door);
    if (hangUp)
      PrepareLogOff(door, withCallerLog);
    else
      StorePcbSysReturnFields(door, true);

    getsys::WriteRecord(door.pc.disk, s.UsersFilePath, s.UserRecordNumber,
                        s.PcbUserRecord, getsys::kUsersFilePlace);
    if (hangUp)
      WriteLogOff(door, s.DropFilePath, withCallerLog);
    else
      getsys::WriteRecord(door.pc.disk, s.DropFilePath, 1, s.PcbSysRecord,
                          getsys::kPcbSysPlace);
  });
}

}  // namespace putsys
