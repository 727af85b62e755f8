// SPDX-License-Identifier: MIT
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
#include "dropfiles/readers.h"
#include "fixtures.h"
#include "format_samples.h"
#include "tarvel/door.h"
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
  // The drop file the BBS writes: dropfiles::kChainTxt (nothing is written
  // back at the end) or dropfiles::kDoorSys.
  std::int16_t format = dropfiles::kChainTxt;
  std::string name = "TEST CALLER";
  std::string speed = "2400";
  // Logged on at the BBS's console: no link (CHAIN.TXT's speed "KB",
  // DOOR.SYS's port COM0:).
  bool atConsole = false;
  int port = 1;
  int minutesLeft = 60;
  int securityLevel = 10;
  int uploads = 0;  // files up and down
  int downloads = 0;
  bool colour = true;
  std::string bbsName = "Demo BBS";
  // DOOR.SYS's own: the node, the calls so far, an error-correcting
  // modem, and the logon's hh:mm ("": when the door starts).
  int node = 1;
  int timesOn = 1;
  bool errorCorrecting = false;
  std::string logonTime{};
  // The command line after the configuration file's name: "/5" (IRQ 5),
  // "LOCAL" (a run at the console, for which the BBS writes no drop file).
  std::string switches{};
};

// The CHAIN.TXT a BBS writes for the caller.
std::string ChainTxtFor(const CallerFacts& c);
// The DOOR.SYS a BBS writes for the caller (the test data's DOOR.SYS with
// the caller's lines), the printer, page bell and caller alarm off;
// `logonTime` stands for an empty CallerFacts::logonTime.
std::string DoorSysFor(const CallerFacts& c, const std::string& logonTime);

// The caller as the door's start-up leaves one: the drop file of
// `facts.format` and a configuration file written for the caller, the
// program named as the ratio door names it, and the kit's start-up run on
// them: the reader, the derived fields, the status line, and for a remote
// caller the link opened with the carrier-loss handler armed. The ANSI
// detection (which asks the caller's terminal) is left out: `colour`
// stands for its answer. What start-up sent the caller and did on the
// link is cleared.
void StartCaller(TestDoor& t, const CallerFacts& facts = {});
// The same for a door on the test PC other than its own (behind a port
// of its own in front of the fake one).
void StartCaller(TestDoor& t, tarvel::Door& door,
                 const CallerFacts& facts = {});
// Start-up the same way on a drop file the test wrote at `path`, and on a
// format's test data made a call on the link. Of the facts only those of
// the configuration, the command line and the ANSI detection count
// (bbsName, switches, colour).
void StartOnDropFile(TestDoor& t, const std::string& path,
                     const CallerFacts& facts = {});
void StartOnSample(TestDoor& t, const FormatSample& sample,
                   const CallerFacts& facts = {});

// A remote ANSI colour caller on CHAIN.TXT with an hour left.
inline void PrepareRemoteCaller(TestDoor& t) { StartCaller(t); }

// The clock moved on to where the caller has been on `minutes` since the
// logon, and the time accounting run there as the input loop runs it.
void PassUntilMinutesUsed(TestDoor& t, int minutes);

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
