// The end of a run after a run-time error: the "ERROR!" banner and the
// message on the local screen, one line in TARVEL.ERR, exit code 0.
#pragma once

#include <string>

#include "dosio/platform.h"

namespace tarvel {

struct Door;

// The message of a BASIC error number ("Undefined error" for unknown ones).
std::string ErrorMessage(int number);
// The two forms of the TARVEL.ERR line.
std::string ReportErrorLogLine(dosio::Clock& clock, int number, int line);
std::string EndDoorLogLine(dosio::Clock& clock, int number, int line);
// Appends one line (CR LF added) to TARVEL.ERR; a failure is not reported.
void AppendErrorLog(dosio::Disk& disk, const std::string& line);

// The big "ERROR!" of the kit's local notices, blinking white on red at
// row 8, column 20; the cursor is left at row 20, column 20 for the message.
void DrawErrorBanner(dosio::Platform& pc);

[[noreturn]] void ReportError(Door& door, int number, int line);

}  // namespace tarvel
