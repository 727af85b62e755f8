// SPDX-License-Identifier: MIT
// TRIBBS.SYS: its line table, shared by the reader and the writer.
#include "dropfiles/tri_bbs.h"

#include "dropfiles/conventions.h"
#include "dropfiles/readers.h"
#include "tarvel/text.h"

namespace dropfiles {

using tarvel::Decimal;
using tarvel::HeldInt16Value;
using tarvel::Trim;

namespace {

using tarvel::Door;
using tarvel::DoorState;

// A yes/no line compared without its blanks: -1 for "Y", else 0.
LineRule StrippedYFlagLine(std::int16_t DoorState::*field) {
  return {[field](Door& door, const std::string& text, int) {
            door.state.*field = Trim(text) == "Y" ? -1 : 0;
          },
          [field](Door& door) {
            return std::string(door.state.*field == -1 ? "Y" : "N");
          }};
}

// A speed line; "0" is a logon at the console and goes back so.
std::string SpeedText(const std::string& speed) {
  return speed == "LOCAL" ? "0" : speed;
}

LineTable BuildTriBbsTable() {
  using S = DoorState;
  return {
      KeptAsRead(
          {[](Door& door, const std::string& text, int) {
             door.state.UserRecordNumber = HeldInt16Value(text);
             door.state.IsSysop = door.state.UserRecordNumber == 1 ? 1 : 0;
           },
           [](Door& door) { return Decimal(door.state.UserRecordNumber); }}),
      KeptAsRead({[](Door& door, const std::string& text, int) {
                    DoorState& s = door.state;
                    s.UserName = text;
                    std::size_t blank = text.find(' ');
                    if (blank != std::string::npos)
                      s.UserFirstName = text.substr(0, blank);
                  },
                  [](Door& door) { return door.state.UserName; }}),
      TextLine(&S::UserPassword),
      Int32Line(&S::SecurityLevel),
      {[](Door& door, const std::string& text, int) {
         door.state.ExpertMode = Trim(text);
       },
       [](Door& door) { return door.state.ExpertMode; }},
      StrippedYFlagLine(&S::AnsiMode),
      // 7: the minutes left at start; the minutes left now go back.
      MinutesLeftLine(),
      TextLine(&S::HomePhone),
      TextLine(&S::UserCity),
      TextLine(&S::BirthDate),
      Int16Line(&S::NodeNumber),
      Int16Line(&S::ComPort),
      KeptAsRead({[](Door& door, const std::string& text, int) {
                    door.state.BaudRate = text == "0" ? "LOCAL" : text;
                  },
                  [](Door& door) { return SpeedText(door.state.BaudRate); }}),
      // 14: a "0" DTE rate is the connect speed.
      {[](Door& door, const std::string& text, int) {
         door.state.DteRate = text == "0" ? door.state.BaudRate : text;
       },
       [](Door& door) { return SpeedText(door.state.DteRate); }},
      TextLine(&S::TriBbsLine15),
      StrippedYFlagLine(&S::ErrorCorrecting),
      TextLine(&S::DropFileBbsName),
      // 18: the sysop's whole name; two words also give the name parts.
      {[](Door& door, const std::string& text, int) {
         DoorState& s = door.state;
         s.SysopName = Trim(text);
         std::size_t blank = s.SysopName.find(' ');
         if (blank == std::string::npos) return;
         s.SysopFirstName = s.SysopName.substr(0, blank);
         s.SysopLastName = s.SysopName.substr(blank + 1);
       },
       [](Door& door) { return door.state.SysopName; }},
  };
}

}  // namespace

const LineTable& TriBbsTable() {
  static const LineTable table = BuildTriBbsTable();
  return table;
}

void ReadTriBbs(Door& door) {
  DoorState& s = door.state;
  s.DropFileKind = kTriBbsSys;
  ReadDropFileByTable(door, TriBbsTable(), false, kTriBbsReport);
  s.LocalDisplay = -1;
  // The file gives no logon time and no last call.
  LogonNow(door);
  s.TimesOn = 1;
  s.LastCallDate = kNoLastCallDate;
}

}  // namespace dropfiles
