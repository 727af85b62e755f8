// SPDX-License-Identifier: MIT
// CHAIN.TXT: its line table and its reader (nothing is written back).
#include "dropfiles/chain_txt.h"

#include "dropfiles/readers.h"
#include "tarvel/door_clock.h"
#include "tarvel/line_file.h"
#include "tarvel/text.h"

namespace dropfiles {

using tarvel::HeldInt32Value;
using tarvel::HeldToInt16;

using tarvel::Int32Value;
using tarvel::ToInt16;
using tarvel::WholeMinutes;

namespace {

using tarvel::Door;
using tarvel::DoorState;

// A line that holds seconds, kept as whole minutes (rounded down), held to
// the field's range.
LineRule MinutesOfSecondsLine(std::int16_t DoorState::*field) {
  return {[field](Door& door, const std::string& text, int) {
            door.state.*field = HeldToInt16(
                static_cast<double>(WholeMinutes(HeldInt32Value(text))));
          },
          {}};
}

LineTable BuildChainTxtTable() {
  using S = DoorState;
  return {
      Int16Line(&S::UserRecordNumber),
      TextLine(&S::UserAlias),
      TextLine(&S::UserName),
      TextLine(&S::ChainLine4),
      TextLine(&S::UserAge),
      TextLine(&S::ChainLine6),
      TextLine(&S::ChainLine7),
      TextLine(&S::LastCallDate),
      TextLine(&S::ChainLine9),
      Int16Line(&S::PageLength),
      Int32Line(&S::SecurityLevel),
      SkippedLine(),
      Int16Line(&S::IsSysop),
      // 14: the caller's graphics; a 1 anywhere switches colour on.
      {[](Door& door, const std::string& text, int) {
         if (text.find('1') != std::string::npos) door.state.GraphicsMode = -1;
       },
       {}},
      // 15: the local flag; start-up takes the local mode from the speed.
      SkippedLine(),
      MinutesOfSecondsLine(&S::TimeLeftMinutes),
      TextLine(&S::ChainLine17),
      TextLine(&S::ChainLine18),
      TextLine(&S::ChainLine19),
      // 20: the speed; "KB" in it marks a logon at the console.
      {[](Door& door, const std::string& text, int) {
         DoorState& s = door.state;
         s.BaudLine = text;
         s.BaudRate = text.find("KB") != std::string::npos ? "LOCAL" : text;
       },
       {}},
      Int16Line(&S::ComPort),
      TextLine(&S::DropFileBbsName),
      TextLine(&S::DropFileSysopName),
      Int32Line(&S::LogonSeconds),
      MinutesOfSecondsLine(&S::MinutesUsed),
      Int32Line(&S::UploadKBytes),
      Int32Line(&S::UploadCount),
      Int32Line(&S::DownloadKBytes),
      Int32Line(&S::DownloadCount),
      TextLine(&S::ParityText),
  };
}

}  // namespace

const LineTable& ChainTxtTable() {
  static const LineTable table = BuildChainTxtTable();
  return table;
}

void ReadChainTxt(Door& door) {
  DoorState& s = door.state;
  s.DropFileKind = kChainTxt;
  CheckDropFile(door, s.DropFilePath, kChainTxtReport);
  ReadByTable(door, ChainTxtTable(),
              tarvel::ReadLineFile(door.pc.disk, s.DropFilePath, kChainTxtLines,
                                   true, kChainTxtReport));
  s.LocalDisplay = -1;
  s.NodeNumber = 1;
  // The minutes used count from the logon the file gives as seconds after
  // midnight; a line that holds no time of day (empty, 0, or out of the
  // day's range) counts them from the door's start, as for a format that
  // gives no logon time.
  s.LogonMinute = s.LogonSeconds > 0 && s.LogonSeconds < tarvel::kSecondsPerDay
                      ? static_cast<std::int16_t>(s.LogonSeconds / 60)
                      : tarvel::ClockMinute(door.runClock);
}

}  // namespace dropfiles
