// The Door context: the one DoorState record, the kit's run-state that the
// record does not hold, and the platform services of the emulated PC. Every
// procedure of the kit and of the door takes it first; there are no globals.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dosio/clock.h"
#include "dosio/cons.h"
#include "dosio/console.h"
#include "dosio/dos.h"
#include "dosio/video.h"
#include "serial/serial.h"
#include "tarvel/door_state.h"

namespace tarvel {

// The services of the PC the door runs on. The Door does not own them.
struct Platform {
  dosio::Clock& clock;
  dosio::VideoMemory& video;
  dosio::LocalConsole& console;
  dosio::Dos& dos;
  serial::SerialPort& serial;
};

// A text file open for reading from its start, as BASIC reads one: whole
// lines (LINE INPUT) or items that end at a comma or a line end (INPUT).
class TextReader {
 public:
  explicit TextReader(std::string bytes);
  bool AtEnd() const;
  // The next line without its line end; raises 62 at the end of the file.
  std::string ReadLine(int place);
  // The next item: leading blanks skipped, up to a comma or the line end
  // (a quoted item up to its closing quote), trailing blanks removed.
  std::string ReadItem(int place);
  // Lines count from 1: the line the next read starts in, and the line the
  // last read started in (0 before the first), so that a fault in a
  // configuration file can name its line.
  int NextLine() const { return nextLine_; }
  int LastLine() const { return lastLine_; }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
  int nextLine_ = 1;
  int lastLine_ = 0;
};

// A line-file drop file as the BBS wrote it, kept from the read to the
// write-back as DoorState keeps the record files' images: every line
// unstripped (also those after the format's last line) and the line end of
// its first line. For each line of the format's line table, `taken` holds
// what the line's write-back gave right after the read, or nothing for a
// line always written from the fields: a line whose write-back still gives
// that text goes back as the BBS wrote it.
struct LineFileImage {
  std::vector<std::string> lines;
  std::vector<std::optional<std::string>> taken;
  std::string lineEnd;
};

struct Door {
  explicit Door(Platform platform);

  DoorState state;
  Platform pc;
  // The local screen's console device and its ANSI driver state.
  dosio::ConsDevice cons;

  // The command tail: leading blanks removed, upper-cased.
  std::string commandTail;
  // The door configuration file, open from start-up into the main program.
  std::optional<TextReader> config;
  // A run-time error recorded by a trap, or the one ReportError reported
  // (0 when none).
  int pendingErrorNumber = 0;
  int pendingErrorLine = 0;
  // Whether the carrier-loss handler is armed.
  bool carrierHandlerArmed = false;
  // Whether the serial port is open.
  bool serialOpen = false;
  // The line-file drop file last read (empty for the record formats).
  LineFileImage dropFile;
  // EndDoor has begun: a hang-up signal does not start it again.
  bool ending = false;
};

// Acts on the carrier-loss event after a serial operation: when it has been
// raised and the handler is armed, the door ends through HandleCarrierLoss.
void TakeCarrierEvent(Door& door);

// For work that calls no serial operation for a while (a file being read):
// looks at the carrier as a pass of GetInput does. In a run without
// a link (a local run) the BBS's hang-up signal (SIGHUP, SIGTERM) ends the
// door the way its own end does.
void TakeHangUp(Door& door);

// The serial operations as the door calls them, each followed by the
// carrier-loss check.
void SerialSend(Door& door, std::string_view bytes);
int SerialByteWaiting(Door& door);
int SerialReadByte(Door& door);
int SerialCarrierLost(Door& door);
void SerialPurgeInput(Door& door);

// Paints the local screen and waits until the next clock second begins or
// a byte or key arrives (the fake clock advances instead).
void WaitForActivity(Door& door);

// The door is about to wait (for the caller, for the clock, for a child
// program): what it has sent the caller goes out now (serial/serial.h).
// Every wait of the door comes after it.
inline void BeforeWait(Door& door) {
  if (door.state.LocalMode == 0) door.pc.serial.BeforeWait();
}

}  // namespace tarvel
