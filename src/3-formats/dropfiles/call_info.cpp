// SPDX-License-Identifier: MIT
// CALLINFO.BBS: its line table, shared by the reader and the writer.
#include "dropfiles/call_info.h"

#include "dropfiles/conventions.h"
#include "dropfiles/readers.h"
#include "tarvel/text.h"

namespace dropfiles {

using tarvel::Decimal;
using tarvel::HeldInt16Value;
using tarvel::Upper;

namespace {

using tarvel::Door;
using tarvel::DoorState;

struct SpeedCode {
  // Texts in the table, not behind pointers to relocate at the start.
  char code[2];
  char speed[6];
};
constexpr SpeedCode kSpeedCodes[] = {{"0", "2400"},  {"1", "300"},
                                     {"2", "1200"},  {"3", "9600"},
                                     {"4", "19200"}, {"5", "LOCAL"}};

// Lines 31 to 36 are optional: an empty line leaves its field as it was.
LineRule OptionalTextLine(std::string DoorState::*field) {
  LineRule rule = TextLine(field);
  return {[read = rule.read](Door& door, const std::string& text, int place) {
            if (!text.empty()) read(door, text, place);
          },
          rule.write, rule.keptAsRead};
}

LineTable BuildCallInfoTable() {
  using S = DoorState;
  return {
      TextLine(&S::UserName),
      // 2: the speed code; a text that is no code is the speed itself.
      KeptAsRead({[](Door& door, const std::string& text, int) {
                    DoorState& s = door.state;
                    std::optional<std::string> speed =
                        SpeedOfCallInfoCode(text);
                    s.BaudRate = speed.value_or(text);
                    if (speed == "LOCAL") s.LocalMode = 1;
                  },
                  [](Door& door) {
                    const std::string& speed = door.state.BaudRate;
                    return CallInfoCodeOfSpeed(speed).value_or(speed);
                  }}),
      TextLine(&S::UserCity),
      Int32Line(&S::SecurityLevel),
      // 5: the minutes left at start; the minutes left now go back.
      MinutesLeftLine(),
      KeptAsRead({[](Door& door, const std::string& text, int) {
                    door.state.GraphicsText = text;
                    door.state.GraphicsMode = text == "COLOR" ? -1 : 0;
                  },
                  [](Door& door) { return door.state.GraphicsText; }}),
      TextLine(&S::UserPassword),
      KeptAsRead(
          {[](Door& door, const std::string& text, int) {
             door.state.UserRecordNumber = HeldInt16Value(text);
             door.state.IsSysop = door.state.UserRecordNumber == 1 ? 1 : 0;
           },
           [](Door& door) { return Decimal(door.state.UserRecordNumber); }}),
      // 9: the minutes used; some BBSes write seconds here, which the
      // field holds to its range until the first time update replaces it.
      Int16Line(&S::MinutesUsed),
      TextLine(&S::CallInfoLine10),
      // 11: "hh:mm" and the logon date; the whole line goes back.
      KeptAsRead({[](Door& door, const std::string& text, int place) {
                    TakeLogonTimeLine(door, text, place);
                  },
                  [](Door& door) { return door.state.LogonTimeLine; }}),
      TextLine(&S::ConferencesJoined),
      Int32Line(&S::FilesDownloadedToday),
      Int32Line(&S::DailyDownloadLimitK),
      Int32Line(&S::DailyDownloadK),
      Int32Line(&S::CallInfoLine16),
      TextLine(&S::HomePhone),
      // 18: "mm/dd/yy hh:mm"; the date is kept as mm-dd-yy, the line goes
      // back as read.
      KeptAsRead({[](Door& door, const std::string& text, int) {
                    DoorState& s = door.state;
                    s.LastCallDateLine = text;
                    s.LastCallDate = text.substr(0, 8);
                    for (char& c : s.LastCallDate)
                      if (c == '/') c = '-';
                  },
                  [](Door& door) { return door.state.LastCallDateLine; }}),
      TextLine(&S::ExpertMode),
      TextLine(&S::DefaultProtocol),
      TextLine(&S::LastNewFilesScan),
      Int16Line(&S::TimesOn),
      Int16Line(&S::PageLength),
      TextLine(&S::CallInfoLine24),
      Int32Line(&S::UploadCount),
      Int32Line(&S::DownloadCount),
      TextLine(&S::CallInfoLine27),
      // 28: the word LOCAL, in any case, marks a logon at the console.
      KeptAsRead({[](Door& door, const std::string& text, int) {
                    DoorState& s = door.state;
                    s.CallInfoLine28 = text;
                    if (Upper(text) == "LOCAL") {
                      s.BaudRate = "LOCAL";
                      s.LocalMode = 1;
                    }
                  },
                  [](Door& door) { return door.state.CallInfoLine28; }}),
      // 29: "COM1", "COM1:", or the bare port number "1".
      KeptAsRead({[](Door& door, const std::string& text, int place) {
                    door.state.ComPortText = text;
                    TakePortText(door, text, place);
                  },
                  [](Door& door) { return door.state.ComPortText; }}),
      TextLine(&S::BirthDate),
      OptionalTextLine(&S::DteRate),
      OptionalTextLine(&S::CallInfoLine32),
      // 33: the connection type; MNP in it means an error-correcting link.
      KeptAsRead({[](Door& door, const std::string& text, int) {
                    if (text.empty()) return;
                    door.state.ConnectionType = text;
                    if (text.find("MNP") != std::string::npos)
                      door.state.ErrorCorrecting = -1;
                  },
                  [](Door& door) { return door.state.ConnectionType; }}),
      OptionalTextLine(&S::CallInfoLine34),
      // 35: the node, 1 unless the line gives a higher one.
      KeptAsRead({[](Door& door, const std::string& text, int) {
                    DoorState& s = door.state;
                    s.NodeNumber = 1;
                    if (text.empty()) return;
                    s.NodeNumber = HeldInt16Value(text);
                    if (s.NodeNumber < 1) s.NodeNumber = 1;
                  },
                  [](Door& door) { return Decimal(door.state.NodeNumber); }}),
      OptionalTextLine(&S::CallInfoLine36),
  };
}

}  // namespace

std::optional<std::string> SpeedOfCallInfoCode(const std::string& code) {
  for (const SpeedCode& entry : kSpeedCodes)
    if (code == entry.code) return entry.speed;
  return std::nullopt;
}

std::optional<std::string> CallInfoCodeOfSpeed(const std::string& speed) {
  for (const SpeedCode& entry : kSpeedCodes)
    if (speed == entry.speed) return entry.code;
  return std::nullopt;
}

const LineTable& CallInfoTable() {
  static const LineTable table = BuildCallInfoTable();
  return table;
}

void ReadCallInfo(Door& door) {
  DoorState& s = door.state;
  s.DropFileKind = kCallInfoBbs;
  ReadDropFileByTable(door, CallInfoTable(), true, kCallInfoReport);
  s.LocalDisplay = -1;
}

}  // namespace dropfiles
