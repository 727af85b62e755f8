// DOOR.SYS: its line table, which the writer shares, and the reader.
#include "getsys/door_sys.h"

#include <algorithm>

#include "getsys/conventions.h"
#include "getsys/readers.h"
#include "tarvel/door_clock.h"
#include "tarvel/errors.h"
#include "tarvel/line_file.h"
#include "tarvel/text.h"

namespace getsys {

using tarvel::Decimal;
using tarvel::Int16Value;
using tarvel::MinuteOfHhMm;
using tarvel::TrimLeft;

namespace {

using tarvel::Door;
using tarvel::DoorState;

// substr throws when the start lies past the end of the text, so a line too short for the part
// gives "" instead. A length that runs past the end is simply clipped.
std::string Middle(const std::string& text, std::size_t start,
                   std::size_t length) {
  return start < text.size() ? text.substr(start, length) : "";
}

LineTable BuildDoorSysTable() {
  using S = DoorState;
  // A rule is tied to its line by position alone: ReadByTable passes index + 1 as the place, and
  // WriteByTable emits the texts in the same order. An entry added or removed in the middle
  // therefore shifts every line after it, for reading and writing alike.
  return {
      // 1: the port; its test runs with line 2, once BaudRate is copied.
      TextLine(&S::ComPortText),
      {[](Door& door, const std::string& text, int place) {
         DoorState& s = door.state;
         s.BaudText = text;
         s.BaudRate = text;
         // The place is 2 here, so place - 1 passes 1, the line the port text came from.
         // ComPortText is already filled because the rules run in line order.
         TakePortText(door, s.ComPortText, place - 1);
       },
       [](Door& door) { return door.state.BaudText; }},
      {[](Door& door, const std::string& text, int place) {
         door.state.ParityText = text;
         // The write-back comes from ParityBits, not from ParityText, so a change to the text
         // alone does not reach the file.
         door.state.ParityBits = Int16Value(text, place);
       },
       [](Door& door) { return Decimal(door.state.ParityBits); }},
      Int16Line(&S::NodeNumber),
      TextLine(&S::DteRate),
      YFlagLine(&S::LocalDisplay),
      YFlagLine(&S::PrinterOn),
      YFlagLine(&S::PageBell),
      YFlagLine(&S::CallerAlarm),
      TextLine(&S::UserName),
      TextLine(&S::UserCity),
      TextLine(&S::HomePhone),
      TextLine(&S::DataPhone),
      TextLine(&S::UserPassword),
      Int32Line(&S::SecurityLevel),
      Int16Line(&S::TimesOn),
      // 17: mm/dd/yy kept as mm-dd-yy, and written back so.
      {[](Door& door, const std::string& text, int) {
         // Taking the year from the end lets two-digit and four-digit years give the same result:
         // "12/31/99" and "12/31/1999" both become "12-31-99". The separators are not checked, and
         // an empty line becomes "--".
         std::string last2 =
             text.size() >= 2 ? text.substr(text.size() - 2) : text;
         door.state.LastCallDate =
             Middle(text, 0, 2) + "-" + Middle(text, 3, 2) + "-" + last2;
       },
       [](Door& door) { return door.state.LastCallDate; }},
      TextLine(&S::SecondsLeftText),
      // 19: the minutes left at start; the minutes left now go back.
      {[](Door& door, const std::string& text, int place) {
         // Reading and writing use different fields: the start value stays in TimeLeftMinutes,
         // while the write-back takes MinutesLeft, so that field must be current before the file
         // is written.
         door.state.TimeLeftMinutes = Int16Value(text, place);
       },
       [](Door& door) { return Decimal(door.state.MinutesLeft); }},
      {[](Door& door, const std::string& text, int) {
         door.state.GraphicsText = text;
         // Only the exact text "GR" gives -1. The write-back uses GraphicsText, so changing
         // GraphicsMode alone leaves the line as it was.
         door.state.GraphicsMode = text == "GR" ? -1 : 0;
       },
       [](Door& door) { return door.state.GraphicsText; }},
      Int16Line(&S::PageLength),
      TextLine(&S::ExpertMode),
      TextLine(&S::ConferencesJoined),
      {[](Door& door, const std::string& text, int) {
         // Leading blanks stay in the field and are removed only on the way out, so " 5" is held
         // as " 5" and written as "5".
         door.state.ConferenceExitedFrom = text;
       },
       [](Door& door) { return TrimLeft(door.state.ConferenceExitedFrom); }},
      TextLine(&S::ExpirationDate),
      {[](Door& door, const std::string& text, int place) {
         door.state.UserRecordNumber = Int16Value(text, place);
         // IsSysop is derived here and has no line of its own: record 1 gives 1, any other number
         // gives 0. A later change of UserRecordNumber does not update it.
         door.state.IsSysop = door.state.UserRecordNumber == 1 ? 1 : 0;
       },
       [](Door& door) { return Decimal(door.state.UserRecordNumber); }},
      TextLine(&S::DefaultProtocol),
      Int32Line(&S::UploadCount),
      Int32Line(&S::DownloadCount),
      Int32Line(&S::DailyDownloadK),
      Int32Line(&S::DailyDownloadLimitK),
      TextLine(&S::BirthDate),
      TextLine(&S::MainDirectory),
      TextLine(&S::GenDirectory),
      TextLine(&S::DoorSysSysopName),
      TextLine(&S::UserAlias),
      TextLine(&S::EventTime),
      {[](Door& door, const std::string& text, int) {
         // This flag is 1 for yes, not the -1 of YFlagLine, whose writer would turn a 1 into "N".
         door.state.ErrorCorrecting = text == "Y" ? 1 : 0;
       },
       [](Door& door) {
         return std::string(door.state.ErrorCorrecting == 1 ? "Y" : "N");
       }},
      TextLine(&S::AnsiNgText),
      TextLine(&S::RecordLockingText),
      Int16Line(&S::DefaultColour),
      Int16Line(&S::TimeCredits),
      TextLine(&S::LastNewFilesScan),
      {[](Door& door, const std::string& text, int place) {
         door.state.LogonTimeText = text;
         // Both forms are kept: the minute for calculation, the text for the write-back and for
         // the empty test at the end of ReadDoorSys.
         door.state.LogonMinute = MinuteOfHhMm(text, place);
       },
       [](Door& door) { return door.state.LogonTimeText; }},
      TextLine(&S::LastCallTime),
      Int16Line(&S::MaxDailyFiles),
      Int32Line(&S::FilesDownloadedToday),
      Int32Line(&S::UploadKBytes),
      Int32Line(&S::DownloadKBytes),
      TextLine(&S::UserComment),
      Int16Line(&S::DoorsOpened),
      Int16Line(&S::MessagesLeft),
  };
}

}  // namespace

const LineTable& DoorSysTable() {
  // The table is built on the first call and then shared. Its rules hold no door, since the door
  // is passed to each call, so one table serves any Door.
  static const LineTable table = BuildDoorSysTable();
  return table;
}

void ReadDoorSys(Door& door) {
  DoorState& s = door.state;
  s.DropFileKind = kDoorSys;
  CheckDropFile(door, s.DropFilePath, kDoorSysReport);
  std::size_t linesInFile = 0;
  std::vector<std::string> lines =
      tarvel::ReadLineFile(door.pc.disk, s.DropFilePath, kDoorSysLines, true,
                           kDoorSysReport, &linesInFile);
  // The cap comes before the narrowing to 16 bits, so a very long file yields kDoorSysLines and
  // not a wrapped or negative count.
  s.DoorSysLinesRead = static_cast<std::int16_t>(
      std::min<std::size_t>(linesInFile, kDoorSysLines));
  ReadByTable(door, DoorSysTable(), lines);
  // This test has to follow ReadByTable, which fills LogonTimeText; a blank logon line leaves it
  // empty and brings in LogonNow.
  if (s.LogonTimeText.empty()) LogonNow(door);
}

}  // namespace getsys
