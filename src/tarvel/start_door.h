// Start-up of the door kit: DOS check, constants and clocks, command line,
// local defaults or the configuration file's kit lines and the drop-file
// reader, derived fields, status line, and the caller's link.
#pragma once

#include <cstdint>
#include <string>

namespace tarvel {

struct Door;

// The command-line switches as start-up reads them from the tail.
struct CommandLine {
  std::string tail;            // leading blanks removed, upper-cased
  std::string configFileName;  // the first word
  bool local = false;
  std::int16_t useFossil = 0;
  std::int16_t irqNumber = 0;
};
CommandLine ParseCommandTail(Door& door, const std::string& rawTail);

// The clock time as a second of day, from the hh:mm:ss text.
std::int32_t SecondsSinceMidnight(Door& door);
// Minute of day of the clock (hours x 60 + minutes).
std::int16_t ClockMinute(Door& door);

// Replaces each environment token of a drop-file path once, in order.
std::string ReplaceEnvironmentTokens(Door& door, std::string path);

// Opens the caller's link on ComPort, through the FOSSIL driver when
// UseFossil is 1 (a driver that does not answer ends the door with its
// notice), else on the UART with IrqNumber. Leaves the carrier-loss
// handler as it is; the caller arms it.
void OpenSerialPort(Door& door);

// `rawTail` is the command tail as DOS passes it (the words after the
// program name, joined by blanks).
void StartDoor(Door& door, const std::string& rawTail);

}  // namespace tarvel
