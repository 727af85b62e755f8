// SPDX-License-Identifier: MIT
// DOOR.SYS: its line table, shared by the reader and the writer.
#include "dropfiles/door_sys.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "dropfiles/conventions.h"
#include "dropfiles/readers.h"
#include "tarvel/door_clock.h"
#include "tarvel/errors.h"
#include "tarvel/line_file.h"
#include "tarvel/text.h"

namespace dropfiles {

using tarvel::Decimal;
using tarvel::HeldInt16Value;
using tarvel::MinuteOfHhMm;
using tarvel::TrimLeft;

namespace {

using tarvel::Door;
using tarvel::DoorState;

// A last-call date in a form the conversion knows: mm/dd/yy or mm-dd-yy,
// and the same with a four-digit year; nothing for any other text
// ("Never." on a caller's first call, an empty line).
std::optional<std::string> MmDdYyOfDate(std::string_view text) {
  if (text.size() != 8 && text.size() != 10) return std::nullopt;
  char sign = text[2];
  if ((sign != '/' && sign != '-') || text[5] != sign) return std::nullopt;
  std::string_view month = text.substr(0, 2), day = text.substr(3, 2),
                   year = text.substr(6);
  if (!IsDigits(month) || !IsDigits(day) || !IsDigits(year))
    return std::nullopt;
  return std::string(month) + "-" + std::string(day) + "-" +
         std::string(year.substr(year.size() - 2));
}

// The line of the minutes left, always written from the run.
constexpr std::size_t kMinutesLeftLine = 19;

LineTable BuildDoorSysTable() {
  using S = DoorState;
  LineTable table{
      // 1: the port; its test runs with line 2, once BaudRate is copied.
      TextLine(&S::ComPortText),
      KeptAsRead({[](Door& door, const std::string& text, int place) {
                    DoorState& s = door.state;
                    s.BaudText = text;
                    s.BaudRate = text;
                    // A file whose first line names no port is no DOOR.SYS:
                    // taken as a local logon, it would be run and padded.
                    if (!IsPortText(s.ComPortText))
                      tarvel::RaiseError(tarvel::kIllegalFunctionCall,
                                         place - 1);
                    TakePortText(door, s.ComPortText, place - 1);
                  },
                  [](Door& door) { return door.state.BaudText; }}),
      KeptAsRead({[](Door& door, const std::string& text, int) {
                    door.state.ParityText = text;
                    door.state.ParityBits = HeldInt16Value(text);
                  },
                  [](Door& door) { return Decimal(door.state.ParityBits); }}),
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
      // 17: mm/dd/yy kept as mm-dd-yy, and written back so. Any other text
      // goes back as the BBS wrote it: a four-digit year would lose its
      // century, and a text that is no date ("Never.") is not rebuilt.
      {[](Door& door, const std::string& text, int) {
         door.state.LastCallDate = MmDdYyOfDate(text).value_or(text);
       },
       [](Door& door) { return door.state.LastCallDate; },
       [](std::string_view asRead) {
         std::string_view text = tarvel::TrimmedView(asRead);
         return text.size() != 8 || !MmDdYyOfDate(text);
       }},
      TextLine(&S::SecondsLeftText),
      // 19: the minutes left at start; the minutes left now go back.
      MinutesLeftLine(),
      KeptAsRead({[](Door& door, const std::string& text, int) {
                    door.state.GraphicsText = text;
                    door.state.GraphicsMode = text == "GR" ? -1 : 0;
                  },
                  [](Door& door) { return door.state.GraphicsText; }}),
      Int16Line(&S::PageLength),
      TextLine(&S::ExpertMode),
      TextLine(&S::ConferencesJoined),
      {[](Door& door, const std::string& text, int) {
         door.state.ConferenceExitedFrom = text;
       },
       [](Door& door) { return TrimLeft(door.state.ConferenceExitedFrom); }},
      TextLine(&S::ExpirationDate),
      KeptAsRead(
          {[](Door& door, const std::string& text, int) {
             door.state.UserRecordNumber = HeldInt16Value(text);
             door.state.IsSysop = door.state.UserRecordNumber == 1 ? 1 : 0;
           },
           [](Door& door) { return Decimal(door.state.UserRecordNumber); }}),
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
      KeptAsRead({[](Door& door, const std::string& text, int place) {
                    door.state.LogonTimeText = text;
                    door.state.LogonMinute = MinuteOfHhMm(text, place);
                    // None given: the time of the call, kept for the run
                    // only (an empty line goes back empty).
                    if (text.empty()) LogonNow(door);
                  },
                  [](Door& door) { return door.state.LogonTimeText; }}),
      TextLine(&S::LastCallTime),
      Int16Line(&S::MaxDailyFiles),
      Int32Line(&S::FilesDownloadedToday),
      Int32Line(&S::UploadKBytes),
      Int32Line(&S::DownloadKBytes),
      TextLine(&S::UserComment),
      Int16Line(&S::DoorsOpened),
      Int16Line(&S::MessagesLeft),
  };
  for (std::size_t i = 0; i < table.size(); ++i)
    if (i + 1 != kMinutesLeftLine) table[i] = EmptyStaysEmpty(table[i]);
  return table;
}

// A DOOR.SYS of the short form: whatever follows line 31 is empty or ";"
// comments (Synchronet's 31-line form pads the file with empty lines, other
// writers add a blank line and notes).
bool IsShortForm(const tarvel::LineFileImage& file) {
  for (std::size_t i = kDoorSysShortLines; i < file.lines.size(); ++i) {
    std::string_view text = tarvel::TrimmedView(file.Text(i));
    if (!text.empty() && text.front() != ';') return false;
  }
  return true;
}

}  // namespace

const LineTable& DoorSysTable() {
  static const LineTable table = BuildDoorSysTable();
  return table;
}

const LineTable& DoorSysShortTable() {
  static const LineTable table(DoorSysTable().begin(),
                               DoorSysTable().begin() + kDoorSysShortLines);
  return table;
}

void ReadDoorSys(Door& door) {
  DoorState& s = door.state;
  s.DropFileKind = kDoorSys;
  CheckDropFile(door, s.DropFilePath, kDoorSysReport);
  door.run.dropFile.Keep(
      tarvel::TakeLineFileBytes(door.pc.disk, s.DropFilePath, kDoorSysReport));
  bool shortForm = IsShortForm(door.run.dropFile);
  TakeLineFileByTable(door, shortForm ? DoorSysShortTable() : DoorSysTable(),
                      true);
  s.DoorSysLinesRead = static_cast<std::int16_t>(
      std::min(door.run.dropFile.lines.size(),
               shortForm ? kDoorSysShortLines : kDoorSysLines));
  // The short form has no line 44 to take the time of the call.
  if (s.LogonTimeText.empty()) LogonNow(door);
}

LinesToWrite DoorSysLinesToWrite(const Door& door) {
  const DoorState& s = door.state;
  // The lines of the directory rule: line 33 when MainDirectory is set, the
  // rest only when GenDirectory is set as well, else 32.
  constexpr std::size_t kMainDirectoryLine = 33;
  constexpr std::size_t kGenDirectoryLine = 34;
  std::size_t had = door.run.dropFile.lines.size();
  std::size_t taken =
      static_cast<std::size_t>(std::max<int>(s.DoorSysLinesRead, 0));
  // Only the short form takes 31 lines of a longer file (the long form
  // takes at least 32 of one).
  if (taken == kDoorSysShortLines && had > taken)
    return {&DoorSysShortTable(), taken};
  std::size_t count = std::max(had, kDoorSysShortLines + 1);
  if (had < kGenDirectoryLine && !s.MainDirectory.empty())
    count = std::max(
        count, s.GenDirectory.empty() ? kMainDirectoryLine : kDoorSysLines);
  return {&DoorSysTable(), count};
}

}  // namespace dropfiles
