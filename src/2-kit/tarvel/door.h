// SPDX-License-Identifier: MIT
// The Door context: the one DoorState record, the kit's run state that the
// record does not hold, the owner of the caller's link, and the platform
// services of the emulated PC. Every procedure of the kit and of the door
// that needs more than the PC or the link takes it first; there are no
// globals.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dosio/platform.h"
#include "serial/cursor_reports.h"
#include "tarvel/command_line.h"
#include "tarvel/door_clock.h"
#include "tarvel/door_state.h"
#include "tarvel/line_file.h"
#include "tarvel/link.h"
#include "tarvel/text.h"

namespace tarvel {

// What the kit knows of the run besides the record.
struct RunState {
  // The command line, as the door was started with it.
  CommandLine commandLine;
  // The door configuration file, open from start-up into the main program.
  std::optional<TextReader> config;
  // A run-time error recorded by a trap (0 when none).
  int pendingErrorNumber = 0;
  int pendingErrorLine = 0;
  // The line-file drop file last read (empty for the record formats).
  LineFileImage dropFile;
  // The drop file as the door read it, for a format that writes it back:
  // the write-back leaves alone a file that is no longer this one.
  std::optional<dosio::FileStamp> dropFileStamp;
  // EndDoor has begun: a hang-up signal does not start it again.
  bool ending = false;
  // The caller's keys, the terminal's cursor reports taken out.
  serial::CursorReportFilter callerKeys;
  // The last activity and time-out the link's hold limit was set for: the
  // limit is a moment, which only they move.
  std::int32_t holdLimitActivity = -1;
  std::int32_t holdLimitTimeout = -1;
  // What may stand behind a drop file that cannot be found: the variables
  // of configuration line 1's tokens that are not set, and the characters
  // of that line that nobody sees.
  std::vector<std::string> unsetTokenVariables;
  std::vector<InvisibleCharacter> dropFileLineInvisibles;
};

struct Door {
  explicit Door(dosio::Platform platform);

  DoorState state;
  RunState run;
  // The services of the PC; the Door borrows them.
  dosio::Platform pc;
  // The clock the time that passes is counted on (tarvel/door_clock.h),
  // begun with the Door.
  RunClock runClock;
  // The caller's link: whether it is open and the carrier-loss handler armed.
  Link link;
};

// Paints the local screen and waits until the next second of the run's
// clock begins or a byte or key arrives (the fake clock advances instead).
void WaitForActivity(Door& door);

// The one end of the program: the local screen brought up to date, and
// ProgramEnd with `exitCode` thrown for main. The run state stays as the
// run left it, for whoever looks at the ended run.
[[noreturn]] void EndProgram(Door& door, int exitCode);

// The door is about to wait (for the caller, for the clock, for a child
// program): what it has sent the caller goes out now (serial/serial.h).
// Every wait of the door comes after it.
inline void BeforeWait(Door& door) {
  if (door.state.LocalMode == 0) door.pc.serial.BeforeWait();
}

}  // namespace tarvel
