// SPDX-License-Identifier: MIT
// SFDOORS.DAT: its line table, shared by the reader and the writer.
#include "dropfiles/sf_doors.h"

#include "dosio/clock.h"
#include "dropfiles/conventions.h"
#include "dropfiles/readers.h"
#include "tarvel/door_clock.h"
#include "tarvel/text.h"

namespace dropfiles {

using tarvel::Decimal;
using tarvel::HeldInt16Value;
using tarvel::HeldInt32Value;
using tarvel::HeldToInt32;
using tarvel::NumericValue;
using tarvel::RoundHalfEven;
using tarvel::Upper;
using tarvel::WholeMinutes;

namespace {

using tarvel::Door;
using tarvel::DoorState;

bool IsTrueWord(const std::string& text) { return Upper(text) == "TRUE"; }

LineTable BuildSfDoorsTable() {
  using S = DoorState;
  return {
      Int16Line(&S::UserRecordNumber),
      TextLine(&S::UserName),
      TextLine(&S::UserPassword),
      TextLine(&S::UserFirstName),
      // 5: the speed; 0 (or no number at all) is a logon at the console.
      {[](Door& door, const std::string& text, int) {
         door.state.BaudRate =
             RoundHalfEven(NumericValue(text)) == 0 ? "LOCAL" : text;
       },
       [](Door& door) {
         const std::string& speed = door.state.BaudRate;
         return speed == "LOCAL" ? std::string("0") : speed;
       }},
      Int16Line(&S::ComPort),
      // 7: the minutes left at start; the minutes left now go back.
      MinutesLeftLine(),
      Int32Line(&S::SfDoorsLine8),
      TextLine(&S::SfDoorsLine9),
      // 10: the graphics word; TRUE switches ANSI and colour on.
      KeptAsRead({[](Door& door, const std::string& text, int) {
                    DoorState& s = door.state;
                    s.SfDoorsLine10 = text;
                    if (IsTrueWord(text)) {
                      s.AnsiMode = -1;
                      s.GraphicsMode = -1;
                    }
                  },
                  [](Door& door) { return door.state.SfDoorsLine10; }}),
      Int32Line(&S::SecurityLevel),
      Int32Line(&S::UploadCount),
      Int32Line(&S::DownloadCount),
      Int16Line(&S::TimeAllowedMinutes),
      // 15: the logon as seconds after midnight, also shown as h:m.
      KeptAsRead({[](Door& door, const std::string& text, int) {
                    DoorState& s = door.state;
                    s.LogonSeconds = HeldInt32Value(text);
                    s.LogonTimeText = LogonTimeOfSeconds(s.LogonSeconds);
                  },
                  [](Door& door) { return Decimal(door.state.LogonSeconds); }}),
      // 16: held times 60, written back as whole sixtieths; a value too
      // large to be held times 60 goes back as the BBS wrote it.
      {[](Door& door, const std::string& text, int) {
         door.state.SfDoorsLine16 = HeldToInt32(NumericValue(text) * 60);
       },
       [](Door& door) {
         return Decimal(WholeMinutes(door.state.SfDoorsLine16));
       },
       [](std::string_view asRead) {
         double times60 = RoundHalfEven(NumericValue(asRead) * 60);
         return times60 != HeldToInt32(times60);
       }},
      TextLine(&S::SfDoorsLine17),
      TextLine(&S::SfDoorsLine18),
      TextLine(&S::SfDoorsLine19),
      TextLine(&S::SfDoorsLine20),
      // 21: TRUE on an error-correcting link; anything else leaves it.
      {[](Door& door, const std::string& text, int) {
         if (IsTrueWord(text)) door.state.ErrorCorrecting = 1;
       },
       [](Door& door) {
         return std::string(door.state.ErrorCorrecting == 1 ? "TRUE" : "FALSE");
       }},
      TextLine(&S::SfDoorsLine22),
      TextLine(&S::SfDoorsLine23),
      Int16Line(&S::NodeNumber),
      Int32Line(&S::SfDoorsLine25),
      Int32Line(&S::FilesDownloadedToday),
      Int32Line(&S::DailyDownloadLimitK),
      Int32Line(&S::DailyDownloadK),
      Int32Line(&S::UploadKBytes),
      Int32Line(&S::DownloadKBytes),
      TextLine(&S::HomePhone),
      TextLine(&S::UserCity),
      // 33: optional; an empty line leaves the field as it was.
      KeptAsRead({[](Door& door, const std::string& text, int) {
                    if (!text.empty()) door.state.DorInfoLine13 = text;
                  },
                  [](Door& door) { return door.state.DorInfoLine13; }}),
  };
}

}  // namespace

const LineTable& SfDoorsTable() {
  static const LineTable table = BuildSfDoorsTable();
  return table;
}

std::string LogonTimeOfSeconds(std::int32_t seconds) {
  return Decimal(seconds / 3600) + ":" + Decimal(seconds % 3600 / 60);
}

void ReadSfDoors(Door& door) {
  DoorState& s = door.state;
  s.DropFileKind = kSfDoorsDat;
  s.LocalDisplay = -1;
  // The file gives no last call and no logon time of its own: today and
  // now (line 15 then replaces the time shown).
  std::string date = dosio::DateText(door.pc.clock);
  s.LastCallDate = date.substr(0, 6) + date.substr(date.size() - 2);
  LogonNow(door);
  s.TimesOn = 1;
  ReadDropFileByTable(door, SfDoorsTable(), true, kSfDoorsReport);
}

LinesToWrite SfDoorsLinesToWrite(const Door& door) {
  return {.count = door.state.DorInfoLine13.empty() ? kSfDoorsRequiredLines
                                                    : kSfDoorsLines};
}

}  // namespace dropfiles
