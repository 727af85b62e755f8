// SPDX-License-Identifier: MIT
// DORINFOx.DEF: its line table, shared by the reader and the writer.
#include "dropfiles/dor_info.h"

#include "dropfiles/conventions.h"
#include "dropfiles/readers.h"
#include "tarvel/text.h"

namespace dropfiles {

using tarvel::HeldInt16Value;
using tarvel::HeldInt32Value;
using tarvel::Int16Value;
using tarvel::SignedForm;
using tarvel::Trim;

namespace {

using tarvel::Door;
using tarvel::DoorState;

// Place of the port rule's error: the port line.
constexpr int kPortLine = 4;

LineTable BuildDorInfoTable() {
  using S = DoorState;
  return {
      {[](Door& door, const std::string& text, int) {
         door.state.DropFileBbsName = text;
       },
       [](Door& door) { return Trim(door.state.DropFileBbsName); }},
      TextLine(&S::DorInfoSysopFirstName),
      TextLine(&S::DorInfoSysopLastName),
      // 4: the port; its rule runs with line 5, once the speed is taken.
      {[](Door& door, const std::string& text, int) {
         door.state.ComPortText = text;
       },
       [](Door& door) {
         return door.state.LocalMode == 1 ? std::string("COM0")
                                          : door.state.ComPortText;
       }},
      // 5: "2400 BAUD,N,8,1"; the speed is the text before the first blank.
      KeptAsRead({[](Door& door, const std::string& text, int) {
                    DoorState& s = door.state;
                    s.BaudLine = text;
                    std::size_t blank = text.find(' ');
                    if (blank != std::string::npos)
                      s.BaudRate = text.substr(0, blank);
                    TakePortText(door, s.ComPortText, kPortLine);
                    if (s.ComPort >= 1 && s.ComPort <= 15) {
                      s.LocalMode = 0;
                    } else {
                      s.IsSysop = 1;  // TakePortText made the logon local
                    }
                  },
                  [](Door& door) { return door.state.BaudLine; }}),
      TextLine(&S::RecordLockingText),
      TextLine(&S::UserFirstName),
      TextLine(&S::UserLastName),
      TextLine(&S::UserCity),
      KeptAsRead({[](Door& door, const std::string& text, int) {
                    door.state.GraphicsText = text;
                    door.state.GraphicsMode = text == "0" ? 0 : -1;
                  },
                  [](Door& door) { return door.state.GraphicsText; }}),
      // 11 and 12 go back as BASIC prints a number: a blank in front
      // unless it is negative; a level too large to hold goes back as read.
      {[](Door& door, const std::string& text, int) {
         door.state.SecurityLevel = HeldInt32Value(text);
       },
       [](Door& door) { return SignedForm(door.state.SecurityLevel); },
       OutsideInt32},
      {[](Door& door, const std::string& text, int) {
         door.state.TimeLeftMinutes = HeldInt16Value(text);
       },
       [](Door& door) { return SignedForm(door.state.MinutesLeft); }},
      TextLine(&S::DorInfoLine13),
  };
}

}  // namespace

const LineTable& DorInfoTable() {
  static const LineTable table = BuildDorInfoTable();
  return table;
}

std::int16_t NodeOfDorInfoPath(const std::string& path) {
  std::string last12 = path.size() > 12 ? path.substr(path.size() - 12) : path;
  std::string digit = last12.size() >= 8 ? last12.substr(7, 1) : "";
  std::int16_t node = Int16Value(digit, kDorInfoReport);
  return node < 1 ? 1 : node;
}

void ReadDorInfo(Door& door) {
  DoorState& s = door.state;
  s.DropFileKind = kDorInfoDef;
  ReadDropFileByTable(door, DorInfoTable(), true, kDorInfoReport);
  s.UserName = s.UserFirstName + " " + s.UserLastName;
  s.NodeNumber = NodeOfDorInfoPath(s.DropFilePath);
  s.DteRate = s.BaudRate;
  s.LocalDisplay = -1;
  s.TimesOn = 1;
  s.LastCallDate = kNoLastCallDate;
  LogonNow(door);
}

LinesToWrite DorInfoLinesToWrite(const Door& door) {
  return {.count = door.state.DorInfoLine13.empty() ? kDorInfoRequiredLines
                                                    : kDorInfoLines};
}

}  // namespace dropfiles
