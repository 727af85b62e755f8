// The USERS.SYS write-back: the caller's record of the users file, then the
// PCBOARD.SYS beside USERS.SYS (updated, or blanked when the caller is
// logged off, with the callers log in a remote run), then USERS.SYS itself.
// As with PCBOARD.SYS, every file is checked and every record built before
// the first write.
#include "getsys/users_sys.h"

#include "getsys/pcboard_sys.h"
#include "getsys/record.h"
#include "putsys/writers.h"
#include "tarvel/door.h"
#include "tarvel/door_clock.h"
#include "tarvel/errors.h"

namespace putsys {
namespace {

using getsys::Image;
using tarvel::Door;
using tarvel::DoorState;

// A 32-bit counter that the door keeps in 16 bits: while the door holds
// the low 16 bits as read, the whole stored value stays, so a counter past
// 32767 is not lost; a changed value is stored sign-extended.
void PutCounter(Image image, const getsys::Field& field, std::int16_t value) {
  std::int32_t stored = getsys::GetInt32(image, field);
  if (static_cast<std::int16_t>(stored) == value) return;
  getsys::PutInt32(image, field, value);
}

void StoreUsersSysFields(Door& door) {
  DoorState& s = door.state;
  Image r = s.UsersSysRecord;
  using namespace getsys::users_sys;
  getsys::PutByte(r, kRecordUpdated, 1);
  if (s.HangUpRequested == 1)
    getsys::PutLow16(r, kLastCallDay, getsys::TodayDayNumber(door.pc.clock));
  getsys::PutText(r, kLastCallTime, tarvel::ClockHhMm(door.pc.clock));
  getsys::PutText(r, kDefaultProtocol, s.DefaultProtocol);
  getsys::PutLow16(r, kSecurityLevel, s.SecurityLevel);
  getsys::PutByte(r, kPageLength, getsys::HeldToByte(s.PageLength));
  getsys::PutLow16(r, kUploadCount, s.UploadCount);
  getsys::PutLow16(r, kDownloadCount, s.DownloadCount);
  getsys::PutInt32(r, kDailyDownloadBytes, s.DailyDownloadBytes);
  getsys::PutInt16(r, kMinutesUsedToday,
                   getsys::ElapsedMinutesToday(s, getsys::kUsersSysPlace));
  // An expiration that holds no date ("000000": none) keeps PCBoard's own
  // day number.
  if (getsys::HoldsYymmddDate(s.ExpirationDate))
    getsys::PutLow16(r, kExpirationDay,
                     getsys::YymmddDayNumber(s.ExpirationDate));
  getsys::PutInt16(r, kLastConference, s.LastConference);
  getsys::PutInt32(r, kTotalDownloadBytes, s.TotalDownloadBytes);
  getsys::PutInt32(r, kTotalUploadBytes, s.TotalUploadBytes);
  getsys::PutByte(r, kDeleteFlag, getsys::HeldToByte(s.DeleteFlag));
  PutCounter(r, kMessagesRead, s.MessagesRead);
  PutCounter(r, kMessagesLeft, s.MessagesLeft);
}

}  // namespace

void WriteUsersSys(Door& door) {
  tarvel::UnderTrap(door, tarvel::Module::kPutSys, [&] {
    DoorState& s = door.state;
    bool hangUp = s.HangUpRequested == 1;
    bool withCallerLog = hangUp && s.LocalMode == 0;
    std::string pcbSys = getsys::PcboardSysBeside(s.DropFilePath);
    getsys::CheckRecord(door.pc.disk, s.UsersFilePath, s.UserRecordNumber,
                        getsys::kPcbUserSize, getsys::kUsersFilePlace);
    getsys::CheckRecord(door.pc.disk, pcbSys, 1, getsys::kPcbSysSize,
                        getsys::kPcbSysPlace);
    getsys::CheckRecord(door.pc.disk, s.DropFilePath, 1, getsys::kUsersSysSize,
                        getsys::kUsersSysPlace);
    StoreUsersFileFields(door);
    if (hangUp)
      PrepareLogOff(door, withCallerLog);
    else
      StorePcbSysReturnFields(door, false);
    StoreUsersSysFields(door);

    getsys::WriteRecord(door.pc.disk, s.UsersFilePath, s.UserRecordNumber,
                        s.PcbUserRecord, getsys::kUsersFilePlace);
    if (hangUp)
      WriteLogOff(door, pcbSys, withCallerLog);
    else
      getsys::WriteRecord(door.pc.disk, pcbSys, 1, s.PcbSysRecord,
                          getsys::kPcbSysPlace);
    getsys::WriteRecord(door.pc.disk, s.DropFilePath, 1, s.UsersSysRecord,
                        getsys::kUsersSysPlace);
  });
}

}  // namespace putsys
