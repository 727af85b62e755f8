// SPDX-License-Identifier: MIT
// The USERS.SYS write-back: the caller's record of the users file, then the
// PCBOARD.SYS beside USERS.SYS (updated, or blanked when the caller is
// logged off, with the callers log in a remote run), then USERS.SYS itself.
// As with PCBOARD.SYS, every file is checked and every record built before
// the first write.
#include "dropfiles/pcboard_sys.h"
#include "dropfiles/record.h"
#include "dropfiles/users_sys.h"
#include "dropfiles/writers.h"
#include "tarvel/door.h"
#include "tarvel/door_clock.h"
#include "tarvel/errors.h"

namespace dropfiles {
namespace {

using dropfiles::Image;
using tarvel::Door;
using tarvel::DoorState;

// A 32-bit counter that the door keeps in 16 bits: while the door holds
// the low 16 bits as read, the whole stored value stays, so a counter past
// 32767 is not lost; a changed value is stored sign-extended.
void PutCounter(Image image, const dropfiles::Field& field,
                std::int16_t value) {
  std::int32_t stored = dropfiles::GetInt32(image, field);
  if (static_cast<std::int16_t>(stored) == value) return;
  dropfiles::PutInt32(image, field, value);
}

void StoreUsersSysFields(Door& door) {
  DoorState& s = door.state;
  Image r = s.UsersSysRecord;
  using namespace dropfiles::users_sys;
  dropfiles::PutByte(r, kRecordUpdated, 1);
  if (s.HangUpRequested == 1)
    dropfiles::PutLow16(r, kLastCallDay,
                        dropfiles::TodayDayNumber(door.pc.clock));
  dropfiles::PutText(r, kLastCallTime, tarvel::ClockHhMm(door.pc.clock));
  dropfiles::PutText(r, kDefaultProtocol, s.DefaultProtocol);
  dropfiles::PutLow16(r, kSecurityLevel, s.SecurityLevel);
  dropfiles::PutByte(r, kPageLength, dropfiles::HeldToByte(s.PageLength));
  dropfiles::PutLow16(r, kUploadCount, s.UploadCount);
  dropfiles::PutLow16(r, kDownloadCount, s.DownloadCount);
  dropfiles::PutInt32(r, kDailyDownloadBytes, s.DailyDownloadBytes);
  dropfiles::PutInt16(
      r, kMinutesUsedToday,
      dropfiles::ElapsedMinutesToday(s, dropfiles::kUsersSysPlace));
  // An expiration that holds no date ("000000": none) keeps PCBoard's own
  // day number.
  if (dropfiles::HoldsYymmddDate(s.ExpirationDate))
    dropfiles::PutLow16(r, kExpirationDay,
                        dropfiles::YymmddDayNumber(s.ExpirationDate));
  dropfiles::PutInt16(r, kLastConference, s.LastConference);
  dropfiles::PutInt32(r, kTotalDownloadBytes, s.TotalDownloadBytes);
  dropfiles::PutInt32(r, kTotalUploadBytes, s.TotalUploadBytes);
  dropfiles::PutByte(r, kDeleteFlag, dropfiles::HeldToByte(s.DeleteFlag));
  PutCounter(r, kMessagesRead, s.MessagesRead);
  PutCounter(r, kMessagesLeft, s.MessagesLeft);
}

}  // namespace

void WriteUsersSys(Door& door) {
  tarvel::UnderTrap(door, tarvel::Module::kPutSys, [&] {
    DoorState& s = door.state;
    bool hangUp = s.HangUpRequested == 1;
    bool withCallerLog = hangUp && s.LocalMode == 0;
    std::string pcbSys = dropfiles::PcboardSysBeside(s.DropFilePath);
    dropfiles::CheckRecord(door.pc.disk, s.UsersFilePath, s.UserRecordNumber,
                           dropfiles::kPcbUserSize, dropfiles::kUsersFilePlace);
    dropfiles::CheckRecord(door.pc.disk, pcbSys, 1, dropfiles::kPcbSysSize,
                           dropfiles::kPcbSysPlace);
    dropfiles::CheckRecord(door.pc.disk, s.DropFilePath, 1,
                           dropfiles::kUsersSysSize, dropfiles::kUsersSysPlace);
    PrepareExit(door, hangUp, withCallerLog, false);
    StoreUsersSysFields(door);

    WriteExit(door, pcbSys, hangUp, withCallerLog);
    dropfiles::WriteRecord(door.pc.disk, s.DropFilePath, 1, s.UsersSysRecord,
                           dropfiles::kUsersSysPlace);
  });
}

}  // namespace dropfiles
