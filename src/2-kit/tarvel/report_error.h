// The end of a run after a run-time error: the "ERROR!" banner and the
// message on the local screen, one line in TARVEL.ERR, exit code 0.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "dosio/platform.h"

namespace tarvel {

struct Door;

// The message of a BASIC error number ("Undefined error" for unknown ones).
std::string ErrorMessage(int number);
// The two forms of the TARVEL.ERR line.
std::string ReportErrorLogLine(dosio::Clock& clock, int number, int line);
std::string EndDoorLogLine(dosio::Clock& clock, int number, int line);
// Appends one line (CR LF added) to TARVEL.ERR. A log that cannot be
// written (a symbolic link, which is never written through, a folder, a
// full disk) is not reported as an error of its own: the line goes to
// standard error instead, so that the report is not lost.
void AppendErrorLog(dosio::Platform& pc, const std::string& line);

// The big "ERROR!" of the kit's local notices, blinking white on red at
// row 8, column 20; the cursor is left at row 20, column 20 for the message.
void DrawErrorBanner(dosio::Platform& pc);

[[noreturn]] void ReportError(Door& door, int number, int line);

// The error number of an exception that no trap knows: 7 "Out of Memory"
// for an allocation that failed, 14 "Out of String Space" for a text too
// long for its string, 57 "Device I/O Error" for a failed system call, 5
// "Illegal Function Call" for any other error of a library.
int ErrorNumberOfException(std::exception_ptr error);

// Runs a whole door run and answers its exit code. ProgramEnd is its
// ordinary end; any other exception that reaches here is a run-time error
// and ends in ReportError like every other one (the report on the local
// screen, its line in TARVEL.ERR, nothing written back), never a silent end.
int RunToProgramEnd(Door& door, const std::function<void()>& run);

}  // namespace tarvel
