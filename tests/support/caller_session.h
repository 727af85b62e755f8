// A caller on the line for tests of the sysop's break-ins (chat, shell) and
// of what the caller's terminal shows: a remote ANSI colour caller as
// start-up leaves one, and that caller's screen rebuilt from the bytes the
// door sent, through the same ANSI driver the local console uses.
#pragma once

#include <cstdint>
#include <string>

#include "display/status_line.h"
#include "dosio/cons.h"
#include "dosio/video.h"
#include "getsys/readers.h"
#include "tarvel/door.h"
#include "tarvel/door_clock.h"
#include "test_door.h"

namespace fakes {

// Milliseconds of the virtual clock at a time of the test's first day (day
// 1 is the day after).
constexpr std::int64_t ClockMs(int hour, int minute, int second, int day = 0) {
  return (((day * 24LL + hour) * 60 + minute) * 60 + second) * 1000;
}

// A remote ANSI caller on CHAIN.TXT (nothing to write back at the end) with
// an hour left, the link open and the carrier-loss handler armed.
inline void PrepareRemoteCaller(TestDoor& t) {
  tarvel::DoorState& s = t.door.state;
  s.NewLine = "\r\n";
  s.EscChar = "\x1b";
  s.SpaceChar = " ";
  s.BackspaceChar = "\b";
  s.BbsName = "Demo BBS";
  s.ProgramName = "Zembrol";
  s.ProgramFileName = "Zembrol.EXE";
  s.ProgramVersion = "1.0";
  s.UserName = "TEST CALLER";
  s.DropFileKind = getsys::kChainTxt;
  s.LocalMode = 0;
  s.LocalDisplay = -1;
  s.AnsiMode = -1;
  s.GraphicsMode = -1;
  s.BaudRate = "2400";
  s.ComPort = 1;
  s.SysopNextFlag = " ";
  s.SecurityLevel = 10;
  s.KeyboardTimeoutSeconds = 120;
  s.TimeLeftMinutes = 60;
  s.DoorStartMinute = tarvel::ClockMinute(t.door.pc.clock);
  s.LogonMinute = s.DoorStartMinute;
  s.LastActivitySeconds = tarvel::SecondsSinceMidnight(t.door.pc.clock);
  s.CursorRow = 1;
  s.CursorColumn = 1;
  t.video.SetWindow(1, 23);
  display::ShowStatusLine(t.door);
  t.door.link.AssumeOpen();
  t.door.link.Arm();
}

// The caller's 80 x 25 terminal after everything the door sent.
inline dosio::VideoMemory CallerScreen(const FakeSerial& serial) {
  dosio::VideoMemory caller;
  dosio::ConsDevice(caller).Write(serial.sent);
  return caller;
}

// Rows 1 to 23 of a screen as text, one line per row.
inline std::string DoorRows(const dosio::VideoMemory& video) {
  std::string text;
  for (int row = 1; row <= 23; ++row) {
    for (int column = 1; column <= dosio::kScreenColumns; ++column)
      text += static_cast<char>(video.At(row, column).character);
    text += '\n';
  }
  return text;
}

// Rows 1 to 23 of two screens hold the same characters in the same colours.
inline bool SameDoorRows(const dosio::VideoMemory& a,
                         const dosio::VideoMemory& b) {
  for (int row = 1; row <= 23; ++row)
    for (int column = 1; column <= dosio::kScreenColumns; ++column)
      if (!(a.At(row, column) == b.At(row, column))) return false;
  return true;
}

}  // namespace fakes
