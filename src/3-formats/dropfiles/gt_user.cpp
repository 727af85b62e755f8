// SPDX-License-Identifier: MIT
// GTUSER.BBS: the one line of values and its reader.
#include "dropfiles/gt_user.h"

#include <algorithm>

#include "dropfiles/readers.h"
#include "tarvel/door_clock.h"
#include "tarvel/errors.h"
#include "tarvel/line_file.h"
#include "tarvel/text.h"

namespace dropfiles {

using tarvel::HeldInt16Value;
using tarvel::HeldToInt16;

using tarvel::ClockHhMm;
using tarvel::Int16Value;
using tarvel::MinuteOfHhMm;
using tarvel::ToInt16;
using tarvel::Trim;

namespace {

using tarvel::Door;
using tarvel::DoorState;

// The first character of the line is the security level in code: a range of
// characters counts down from its base.
struct SecurityCode {
  char first;
  char last;
  int base;
};
constexpr SecurityCode kSecurityCodes[] = {
    {'0', '9', 110},  // "0" 62 ... "9" 53
    {'A', 'Z', 117},  // "A" 52 ... "Z" 27
    {'a', 'z', 123},  // "a" 26 ... "z" 1
};
constexpr std::int32_t kOtherSecurity = 63;

// A file without the line is BASIC's read past the end; an empty line or a
// missing blank is its illegal function call.

LineTable BuildGtUserTable() {
  using S = DoorState;
  return {
      {[](Door& door, const std::string& text, int) {
         door.state.SecurityLevel = SecurityOfGtUserCode(text[0]);
       },
       {}},
      TextLine(&S::UserFirstName),
      {[](Door& door, const std::string& text, int) {
         door.state.UserLastName = text == ";" ? " " : text;
       },
       {}},
      SkippedLine(),
      // 5: "DTE,connect" or the connect speed alone; LOCAL at the console.
      {[](Door& door, const std::string& text, int) {
         DoorState& s = door.state;
         std::size_t comma = text.find(',');
         if (comma == std::string::npos) {
           s.BaudRate = text;
         } else {
           s.DteRate = text.substr(0, comma);
           s.BaudRate = text.substr(comma + 1);
         }
         if (text.find("LOCAL") != std::string::npos) {
           s.BaudRate = "LOCAL";
           s.LocalMode = 1;
         }
       },
       {}},
      {[](Door& door, const std::string& text, int) {
         if (text == "ANSI") door.state.GraphicsMode = -1;
       },
       {}},
      TextLine(&S::LastCallDate),
      // 8 and 9: two time limits; the caller has the smaller one.
      {[](Door& door, const std::string& text, int) {
         door.state.TimeLeftMinutes = HeldInt16Value(text);
       },
       {}},
      {[](Door& door, const std::string& text, int) {
         door.state.TimeLeftMinutes =
             std::min(door.state.TimeLeftMinutes, HeldInt16Value(text));
       },
       {}},
  };
}

// The logon time is in the line; the minutes since then are gone, also
// when the logon was before midnight.
std::int16_t MinutesSinceLogon(Door& door) {
  int now = MinuteOfHhMm(ClockHhMm(door.pc.clock), kGtUserReport);
  return static_cast<std::int16_t>(
      tarvel::ElapsedMinutes(door.state.LogonMinute, now));
}

}  // namespace

const LineTable& GtUserTable() {
  static const LineTable table = BuildGtUserTable();
  return table;
}

std::int32_t SecurityOfGtUserCode(char code) {
  for (const SecurityCode& range : kSecurityCodes)
    if (code >= range.first && code <= range.last)
      return range.base - static_cast<unsigned char>(code);
  return kOtherSecurity;
}

std::optional<std::vector<std::string>> GtUserValues(const std::string& line) {
  // Blanks b1 to b9 (indices); b7 is looked for from two characters after
  // b6, so a blank right after b6 does not count.
  std::size_t blanks[kGtUserValues];
  for (std::size_t k = 0; k < kGtUserValues; ++k) {
    std::size_t from = k == 0 ? 0 : blanks[k - 1] + (k == 6 ? 2 : 1);
    blanks[k] = line.find(' ', from);
    if (blanks[k] == std::string::npos) return std::nullopt;
  }
  std::vector<std::string> values;
  std::size_t start = 0;
  for (std::size_t blank : blanks) {
    std::string value = line.substr(start, blank - start);
    std::erase(value, ' ');
    values.push_back(value);
    start = blank + 1;
  }
  return values;
}

void ReadGtUser(Door& door) {
  DoorState& s = door.state;
  s.DropFileKind = kGtUserBbs;
  CheckDropFile(door, s.DropFilePath, kGtUserReport);
  std::vector<std::string> lines =
      tarvel::ReadFileLines(door.pc.disk, s.DropFilePath, kGtUserReport);
  if (lines.empty()) tarvel::RaiseError(tarvel::kInputPastEnd, kGtUserReport);
  std::string line = Trim(lines[0]);
  if (line.empty())
    tarvel::RaiseError(tarvel::kIllegalFunctionCall, kGtUserReport);
  std::optional<std::vector<std::string>> values = GtUserValues(line);
  if (!values) tarvel::RaiseError(tarvel::kIllegalFunctionCall, kGtUserReport);
  ReadByTable(door, GtUserTable(), *values);
  s.LogonTimeText =
      line.substr(line.size() - std::min<std::size_t>(5, line.size()));
  s.LogonMinute = MinuteOfHhMm(s.LogonTimeText, kGtUserReport);
  s.UserName = s.UserFirstName + " " + s.UserLastName;
  if (line.find(" SY ") != std::string::npos) s.IsSysop = 1;
  s.TimeLeftMinutes = HeldToInt16(s.TimeLeftMinutes - MinutesSinceLogon(door));
  s.LocalDisplay = -1;
}

}  // namespace dropfiles
