// A caller on the line for tests of the sysop's break-ins (chat, shell) and
// of what the caller's terminal shows: a remote ANSI colour caller as
// start-up leaves one, and that caller's screen rebuilt from the bytes the
// door sent, through the same ANSI driver the local console uses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/status_line.h"
#include "dosio/cons.h"
#include "dosio/video.h"
#include "fixtures.h"
#include "getsys/readers.h"
#include "session/start_door.h"
#include "tarvel/command_line.h"
#include "tarvel/door.h"
#include "tarvel/door_clock.h"
#include "test_door.h"

namespace fakes {

// Milliseconds of the virtual clock at a time of the test's first day (day
// 1 is the day after).
constexpr std::int64_t ClockMs(int hour, int minute, int second, int day = 0) {
  return (((day * 24LL + hour) * 60 + minute) * 60 + second) * 1000;
}

// What a test says of its caller; the rest of the drop file is as a BBS
// writes it.
struct CallerFacts {
  std::string name = "TEST CALLER";
  std::string speed = "2400";  // "KB": at the BBS's console
  int port = 1;
  int minutesLeft = 60;
  int securityLevel = 10;
  bool colour = true;
  std::string bbsName = "Demo BBS";
};

// The CHAIN.TXT a BBS writes for the caller.
inline std::string ChainTxtFor(const CallerFacts& c) {
  std::vector<std::string> lines(30, "0");
  lines[1] = c.name.substr(0, c.name.find(' '));  // the alias
  lines[2] = c.name;
  lines[3] = "";
  lines[4] = "30";
  lines[5] = "M";
  lines[7] = "12/20/93";
  lines[8] = "80";
  lines[9] = "24";
  lines[10] = std::to_string(c.securityLevel);
  lines[13] = c.colour ? "1" : "0";
  lines[15] = std::to_string(c.minutesLeft * 60);
  lines[16] = "C:\\BBS\\GFILES\\";
  lines[17] = "C:\\BBS\\DATA\\";
  lines[18] = "931224.LOG";
  lines[19] = c.speed;
  lines[20] = std::to_string(c.port);
  lines[21] = c.bbsName;
  lines[22] = "Joe Sysop";
  lines[29] = "8N1";
  return CrLfLines(lines);
}

// The caller as the door's start-up leaves one: a CHAIN.TXT (nothing to
// write back at the end) and a configuration file written for the caller,
// the program named as the ratio door names it, and the kit's start-up run
// on them: the reader, the derived fields, the status line, and for a
// remote caller the link opened with the carrier-loss handler armed. The
// ANSI detection (which asks the caller's terminal) is left out: `colour`
// stands for its answer. What start-up sent the caller is cleared.
inline void StartCaller(TestDoor& t, const CallerFacts& facts = {}) {
  t.WriteFile("CHAIN.TXT", ChainTxtFor(facts));
  t.WriteFile("START.CFG",
              "CHAIN.TXT\r\n" + facts.bbsName + "\r\nJoe\r\nSysop\r\n");
  tarvel::DoorState& s = t.door.state;
  s.ProgramName = "Zembrol";
  s.ProgramFileName = "Zembrol.EXE";
  s.ProgramVersion = "1.0";
  s.KeyboardTimeoutSeconds = 120;
  tarvel::StartDoor(t.door, tarvel::ParseCommandLine("START.CFG"));
  s.AnsiMode = facts.colour ? -1 : 0;
  t.serial.sent.clear();
  t.serial.sends.clear();
}

// A remote ANSI colour caller on CHAIN.TXT with an hour left.
inline void PrepareRemoteCaller(TestDoor& t) { StartCaller(t); }

// The caller's 80 x 25 terminal after everything the door sent.
inline dosio::VideoMemory CallerScreen(const FakeSerial& serial) {
  dosio::VideoMemory caller;
  dosio::ConsDevice(caller).Write(serial.sent);
  return caller;
}

// The rows of the door's window of a screen as text, one line per row.
inline std::string DoorRows(const dosio::VideoMemory& video) {
  std::string text;
  for (int row = 1; row <= dosio::kWindowRows; ++row) {
    for (int column = 1; column <= dosio::kScreenColumns; ++column)
      text += static_cast<char>(video.At(row, column).character);
    text += '\n';
  }
  return text;
}

// The window rows of two screens hold the same characters in the same
// colours.
inline bool SameDoorRows(const dosio::VideoMemory& a,
                         const dosio::VideoMemory& b) {
  for (int row = 1; row <= dosio::kWindowRows; ++row)
    for (int column = 1; column <= dosio::kScreenColumns; ++column)
      if (!(a.At(row, column) == b.At(row, column))) return false;
  return true;
}

}  // namespace fakes
