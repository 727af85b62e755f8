// SPDX-License-Identifier: MIT
// Start-up of the door kit: DOS check, constants and clocks, command line,
// local defaults or the configuration file's kit lines and the drop-file
// reader, derived fields, status line, and the caller's link.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tarvel/command_line.h"

namespace dosio {
class Dos;
}

namespace tarvel {
struct Door;
}  // namespace tarvel

namespace session {
// The IRQ number the command line names (the environment's IRQ for
// %IRQ%); error 6 when it leaves 16 bits.
std::int16_t IrqNumberOf(dosio::Dos& dos, const tarvel::CommandLine& line);

// The tokens configuration line 1 may hold ("%PCBNODE%", ...), upper case,
// in order, and whether one names the node (%PCBNODE%, %WCNODEID%).
std::vector<std::string> LineOneTokens();
bool IsNodeToken(const std::string& token);

// Replaces each environment token of a drop-file path once, in order.
std::string ReplaceEnvironmentTokens(dosio::Dos& dos, std::string path);

// Opens the caller's link on ComPort, through the FOSSIL driver when
// UseFossil is 1 (a driver that does not answer ends the door with its
// notice), else on the UART with IrqNumber. Leaves the carrier-loss
// handler as it is; the caller arms it.
void OpenSerialPort(tarvel::Door& door);

// Starts the door on the command line it was given.
void StartDoor(tarvel::Door& door, const tarvel::CommandLine& line);

}  // namespace session
