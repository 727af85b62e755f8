// The caller's time and the keyboard watch. The minutes are counted on the
// clock's minute of day (a run that passes midnight counts on past 1440),
// the idle time in seconds of day; both are read from the door's clock, so
// the virtual clock of the tests drives them exactly.
#include "tarvel/time_watch.h"

#include <algorithm>
#include <string>

#include "display/send_text.h"
#include "dosio/routines.h"
#include "tarvel/carrier_watch.h"
#include "tarvel/door.h"
#include "tarvel/door_clock.h"
#include "tarvel/end_door.h"
#include "tarvel/errors.h"
#include "tarvel/start_door.h"
#include "tarvel/text.h"

namespace tarvel {
namespace {

// A time-out below a minute is taken as this one.
constexpr std::int16_t kShortTimeoutReplacement = 300;

// Places of the accounting's run-time errors (a count that leaves its
// 16-bit field), reported as the line.
enum Place {
  kNowMinute = 1,
  kMinutesInDoor = 2,
  kMinutesUsed = 3,
};

// The idle seconds at which the link is closed and opened again, both ends
// included; in between the door waits for the caller as usual.
struct IdleWindow {
  std::int32_t first;
  std::int32_t last;
};
constexpr IdleWindow kRefreshWindows[] = {{50, 55}, {110, 115}};

// The keyboard time-out in force: one below a minute is taken as five.
std::int32_t KeyboardTimeout(const DoorState& s) {
  return s.KeyboardTimeoutSeconds < 60 ? kShortTimeoutReplacement
                                       : s.KeyboardTimeoutSeconds;
}

std::int32_t IdleSeconds(Door& door) {
  std::int32_t now = SecondsSinceMidnight(door.pc.clock);
  if (door.state.LastActivitySeconds < 1) return 0;
  return ElapsedSeconds(door.state.LastActivitySeconds, now);
}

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

void EndOnTimeout(Door& door) {
  display::SendNewLines(door, 2);
  display::SendText(door, TimeoutMessage(door.state.KeyboardTimeoutSeconds),
                    {.foreground = 12, .bell = 1, .lineEnd = 1, .centre = 1});
  dosio::DelaySeconds(door.pc, 3);
  EndDoor(door, "Y");
}

void EndOnTimeUp(Door& door) {
  display::SendNewLines(door, 1);
  display::SendText(door, "Sorry, but your time has expired!",
                    {.foreground = 12, .bell = 1, .lineEnd = 1, .centre = 1});
  EndDoor(door, "Y");
}

}  // namespace

void UpdateTimeAccounting(Door& door) {
  UnderTrap(door, Module::kTarvel, [&] {
    DoorState& s = door.state;
    int now = ClockMinute(door.pc.clock);
    if (now < s.DoorStartMinute) now += kMinutesPerDay;
    s.NowMinute = tarvel::ToInt16(now, kNowMinute);
    s.MinutesInDoor = tarvel::ToInt16(
        static_cast<double>(s.NowMinute) - s.DoorStartMinute, kMinutesInDoor);
    int used = ElapsedMinutes(s.LogonMinute, s.NowMinute);
    s.MinutesUsed = tarvel::ToInt16(used, kMinutesUsed);
    double left = static_cast<double>(s.TimeLeftMinutes) - s.TimeAdjustMinutes -
                  s.MinutesInDoor;
    // A drop file's largest time with the sysop's minutes on top does not
    // fit; the caller keeps the most the field holds instead of the run
    // ending in an overflow report.
    s.MinutesLeft = tarvel::HeldToInt16(left < 1 ? 0 : left);
  });
}

void CheckTimeLimits(Door& door) {
  UnderTrap(door, Module::kTarvel, [&] {
    DoorState& s = door.state;
    std::int32_t now = SecondsSinceMidnight(door.pc.clock);
    if (s.LastActivitySeconds < 1) s.LastActivitySeconds = now;
    std::int32_t idle = ElapsedSeconds(s.LastActivitySeconds, now);
    s.KeyboardTimeoutSeconds = static_cast<std::int16_t>(KeyboardTimeout(s));
    // The caller who held the door's output (an XOFF and nothing more) has
    // been idle past the time-out by now: the link gave up at it.
    if (s.LocalMode == 0 && door.pc.serial.HeldTooLong()) EndOnTimeout(door);
    if (idle > s.KeyboardTimeoutSeconds) EndOnTimeout(door);
    LimitOutputHold(door);
    if (s.MinutesLeft < 2) EndOnTimeUp(door);
    door.pc.video.Locate(s.CursorRow, s.CursorColumn);
    if (s.LocalMode == 0 && InRefreshWindow(idle)) RefreshSerialPort(door);
  });
}

void LimitOutputHold(Door& door) {
  if (door.state.LocalMode != 0) return;
  // The time-out comes once the idle seconds are past it.
  std::int32_t left = KeyboardTimeout(door.state) + 1 - IdleSeconds(door);
  door.pc.serial.LimitHold(std::max<std::int32_t>(left, 0) * 1000LL);
}

void RefreshSerialPort(Door& door) {
  UnderTrap(door, Module::kTarvel, [&] {
    door.link.Disarm();
    door.link.CloseForRefresh();
    dosio::DelaySeconds(door.pc, 2);
    OpenSerialPort(door);
    if (SerialCarrierLost(door) == 0)
      door.link.Arm();
    else
      HandleCarrierLoss(door);
  });
}

}  // namespace tarvel
