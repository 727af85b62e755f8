// SPDX-License-Identifier: MIT
// The caller's time limit and the keyboard watch. The idle time is counted
// in seconds of day of the run's clock, which only the time that passed
// moves (tarvel/door_clock.h), and which the virtual clock of the tests
// drives exactly; the minutes are tarvel/time_accounting.h.
#include "session/time_watch.h"

#include <string>

#include "display/send_text.h"
#include "dosio/routines.h"
#include "session/end_door.h"
#include "session/start_door.h"
#include "tarvel/carrier_watch.h"
#include "tarvel/door.h"
#include "tarvel/door_clock.h"
#include "tarvel/errors.h"
#include "tarvel/text.h"
#include "tarvel/time_accounting.h"

namespace session {
namespace {

// The idle seconds at which the link is closed and opened again, both ends
// included; in between the door waits for the caller as usual.
struct IdleWindow {
  std::int32_t first;
  std::int32_t last;
};
constexpr IdleWindow kRefreshWindows[] = {{50, 55}, {110, 115}};

bool InRefreshWindow(std::int32_t idle) {
  for (const IdleWindow& window : kRefreshWindows)
    if (idle >= window.first && idle <= window.last) return true;
  return false;
}

// "Keyboard timeout after 2.0 minutes . . .": the whole minutes with a
// blank in front, then the rest as hundredths of a minute. A whole number
// of minutes shows ".0"; a rest below six seconds gets its leading zero
// (".08", not ".8", which would read as eight tenths).
std::string TimeoutMessage(std::int16_t timeoutSeconds) {
  int minutes = timeoutSeconds / 60;
  int hundredths = timeoutSeconds % 60 * 100 / 60;
  std::string fraction = hundredths == 0   ? "0"
                         : hundredths < 10 ? "0" + std::to_string(hundredths)
                                           : std::to_string(hundredths);
  return "Keyboard timeout after" + tarvel::SignedForm(minutes) + "." +
         fraction + " minutes . . .";
}

void EndOnTimeout(tarvel::Door& door) {
  display::SendNewLines(door, 2);
  display::SendText(door, TimeoutMessage(door.state.KeyboardTimeoutSeconds),
                    {.foreground = 12, .bell = 1, .lineEnd = 1, .centre = 1});
  dosio::DelaySeconds(door.pc, 3);
  EndDoor(door, "Y");
}

void EndOnTimeUp(tarvel::Door& door) {
  display::SendNewLines(door, 1);
  display::SendText(door, "Sorry, but your time has expired!",
                    {.foreground = 12, .bell = 1, .lineEnd = 1, .centre = 1});
  EndDoor(door, "Y");
}

}  // namespace

void CheckTimeLimits(tarvel::Door& door) {
  tarvel::UnderTrap(door, tarvel::Module::kTarvel, [&] {
    tarvel::DoorState& s = door.state;
    std::int32_t now = tarvel::SecondsSinceMidnight(door.runClock);
    if (s.LastActivitySeconds < 1) s.LastActivitySeconds = now;
    std::int32_t idle = tarvel::ElapsedSeconds(s.LastActivitySeconds, now);
    s.KeyboardTimeoutSeconds =
        static_cast<std::int16_t>(tarvel::KeyboardTimeout(s));
    // The caller who held the door's output (an XOFF and nothing more) has
    // been idle past the time-out by now: the link gave up at it.
    if (s.LocalMode == 0 && door.pc.serial.HeldTooLong()) EndOnTimeout(door);
    if (idle > s.KeyboardTimeoutSeconds) EndOnTimeout(door);
    if (s.MinutesLeft < 2) EndOnTimeUp(door);
    door.pc.video.Locate(s.CursorRow, s.CursorColumn);
    if (s.LocalMode == 0 && InRefreshWindow(idle)) RefreshSerialPort(door);
  });
}

void RefreshSerialPort(tarvel::Door& door) {
  tarvel::UnderTrap(door, tarvel::Module::kTarvel, [&] {
    door.link.Disarm();
    door.link.CloseForRefresh();
    dosio::DelaySeconds(door.pc, 2);
    OpenSerialPort(door);
    if (tarvel::SerialCarrierLost(door) == 0)
      door.link.Arm();
    else
      HandleCarrierLoss(door);
  });
}

}  // namespace session
