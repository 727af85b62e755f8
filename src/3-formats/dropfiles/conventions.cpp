// SPDX-License-Identifier: MIT
// The port and logon-time rules of the line formats.
#include "dropfiles/conventions.h"

#include <algorithm>

#include "tarvel/door.h"
#include "tarvel/door_clock.h"
#include "tarvel/errors.h"
#include "tarvel/text.h"

namespace dropfiles {

// Turns port and logon-time texts into fields of the door's state. Both logon functions set
// LogonTimeText first and derive LogonMinute from it, so the two agree. IsPortText judges only the
// form of a port line; TakePortText takes the number and decides between a port and a local logon.
void LogonNow(tarvel::Door& door) {
  door.state.LogonTimeText = tarvel::ClockHhMm(door.pc.clock);
  door.state.LogonMinute = tarvel::MinuteOfHhMm(door.state.LogonTimeText, 0);
}

void TakePortText(tarvel::Door& door, const std::string& text, int place) {
  bool bare = !text.empty() && text[0] >= '0' && text[0] <= '9';
  // Also keeps substr(3) below from throwing on a shorter text.
  if (!bare && text.size() < 3)
    tarvel::RaiseError(tarvel::kIllegalFunctionCall, place);
  tarvel::DoorState& s = door.state;
  s.ComPort = tarvel::HeldInt16Value(bare ? std::string_view(text)
                                          : std::string_view(text).substr(3));
  // A number too large for the field arrives held to 32767, so "COM99999" ends here as a local
  // logon and not as an overflow.
  if (s.ComPort < 1 || s.ComPort > 15) {
    s.ComPort = 0;
    s.LocalMode = 1;
    // Replaces the speed, so a reader has to store its own BaudRate before the call.
    s.BaudRate = "LOCAL";
  }
}

bool IsDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
}

bool IsPortText(std::string_view text) {
  if (text.size() >= 3 && tarvel::Upper(text.substr(0, 3)) == "COM") {
    text.remove_prefix(3);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  // Takes one colon only: "COM1::" keeps the other and fails the digit test.
  if (!text.empty() && text.back() == ':') text.remove_suffix(1);
  return IsDigits(text);
}

void TakeLogonTimeLine(tarvel::Door& door, const std::string& text, int place) {
  tarvel::DoorState& s = door.state;
  s.LogonTimeLine = text;
  // A one-digit hour brings the blank along: "9:05 12/24/93" gives "9:05 ", trimmed to "9:05".
  s.LogonTimeText = tarvel::Trim(std::string_view(text).substr(0, 5));
  s.LogonMinute = tarvel::MinuteOfHhMm(s.LogonTimeText, place);
}

}  // namespace dropfiles
