// The port and logon-time rules of the line formats.
#include "getsys/conventions.h"

#include "tarvel/door.h"
#include "tarvel/door_clock.h"
#include "tarvel/errors.h"
#include "tarvel/text.h"

namespace getsys {

// Both fields come from one clock reading, the minute being worked out from the text just stored.
void LogonNow(tarvel::Door& door) {
  door.state.LogonTimeText = tarvel::ClockHhMm(door.pc.clock);
  door.state.LogonMinute = tarvel::MinuteOfHhMm(door.state.LogonTimeText, 0);
}

// A text that starts with a digit is read whole; otherwise its first three characters are skipped,
// whatever they are, so "COM2:" is read from the "2" on. The length check keeps substr(3) from
// throwing on a shorter text. A port outside 1 to 15 makes the run local.
void TakePortText(tarvel::Door& door, const std::string& text, int place) {
  bool bare = !text.empty() && text[0] >= '0' && text[0] <= '9';
  if (!bare && text.size() < 3)
    tarvel::RaiseError(tarvel::kIllegalFunctionCall, place);
  tarvel::DoorState& s = door.state;
  s.ComPort = tarvel::HeldInt16Value(bare ? std::string_view(text)
                                          : std::string_view(text).substr(3));
  if (s.ComPort < 1 || s.ComPort > 15) {
    s.ComPort = 0;
    s.LocalMode = 1;
    s.BaudRate = "LOCAL";
  }
}

void TakeLogonTimeLine(tarvel::Door& door, const std::string& text, int place) {
  tarvel::DoorState& s = door.state;
  s.LogonTimeLine = text;
  s.LogonTimeText = tarvel::Trim(std::string_view(text).substr(0, 5));
  s.LogonMinute = tarvel::MinuteOfHhMm(s.LogonTimeText, place);
}

}  // namespace getsys
