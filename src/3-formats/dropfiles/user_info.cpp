// SPDX-License-Identifier: MIT
// USERINFO.DAT: its line table, shared by the reader and the writer.
#include "dropfiles/user_info.h"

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

LineTable BuildUserInfoTable() {
  using S = DoorState;
  return {
      TextLine(&S::UserName),
      TextLine(&S::BaudRate),
      TextLine(&S::CallInfoLine27),
      TextLine(&S::AnsiNgText),
      // 5: Y on an error-correcting link.
      {[](Door& door, const std::string& text, int) {
         door.state.ErrorCorrecting = text == "Y" ? 1 : 0;
       },
       [](Door& door) {
         return std::string(door.state.ErrorCorrecting == 1 ? "Y" : "N");
       }},
      // 6: "hh:mm" and more; the whole line goes back.
      KeptAsRead({[](Door& door, const std::string& text, int place) {
                    TakeLogonTimeLine(door, text, place);
                  },
                  [](Door& door) { return door.state.LogonTimeLine; }}),
      TextLine(&S::CallInfoLine10),
      // 8: the minutes left at start; the minutes left now go back.
      MinutesLeftLine(),
      TextLine(&S::UserInfoLine9),
      Int16Line(&S::LastConference),
      Int16Line(&S::UserInfoLine11),
      // 12: the field the ratio door compares with its exemption entries.
      TextLine(&S::UserInfoLine12),
      Int16Line(&S::UserInfoLine13),
      TextLine(&S::CallInfoLine36),
      TextLine(&S::UserAlias),
      // 16: the door exit makes it "Y" when it hangs up.
      TextLine(&S::UserInfoLine16),
      Int32Line(&S::UserInfoLine17),
      Int32Line(&S::UserInfoLine18),
      {[](Door& door, const std::string& text, int) {
         door.state.LastNewFilesScan = text;
       },
       [](Door& door) { return Trim(door.state.LastNewFilesScan); }},
  };
}

}  // namespace

const LineTable& UserInfoTable() {
  static const LineTable table = BuildUserInfoTable();
  return table;
}

void ReadUserInfo(Door& door) {
  DoorState& s = door.state;
  s.DropFileKind = kUserInfoDat;
  ReadDropFileByTable(door, UserInfoTable(), true, kUserInfoReport);
}

}  // namespace dropfiles
