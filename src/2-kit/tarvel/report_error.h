// SPDX-License-Identifier: MIT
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
// Appends one line (CR LF added) to TARVEL.ERR and answers the error
// number of a failure (0: written). TARVEL.ERR is only ever a regular file
// of the door's: a symbolic link is never written through.
int WriteErrorLog(dosio::Disk& disk, const std::string& line);
// The same, for a line of its own: a log that cannot be written (a
// symbolic link, a folder, a full disk) is not reported as an error of its
// own: the line goes to the sysop (TellSysop) instead, so that it is not
// lost.
void AppendErrorLog(dosio::Platform& pc, const std::string& line);

// Tells the sysop one plain line: into the system journal (as an error, or
// as a notice), and on standard error as "zembrol: " and `line` where the
// host lets it through (a terminal that is not the caller's link, or
// TARVEL_STDERR=on; never the caller's link), so that no caller reads it.
void TellSysop(dosio::Platform& pc, const std::string& line,
               dosio::Journal::Level level = dosio::Journal::Level::kError);
void TellSysop(Door& door, const std::string& line,
               dosio::Journal::Level level = dosio::Journal::Level::kError);
// The usual form of that line for a file: its name as the door named it,
// where it is on the host, and what is wrong ("DOOR.SYS: /BBS/NODE/
// DOOR.SYS: not found (PCBNODE is not set)").
void TellSysop(Door& door, const std::string& file, const std::string& cause);
// A notice for the journal alone: a decision, or the end of a run that the
// local screen has told (the sysop at the screen has read it already).
void JournalNotice(Door& door, const std::string& line);
// A file error's cause in a few words ("not found", "permission denied").
std::string FileErrorCause(int number);

// The big "ERROR!" of the kit's local notices, blinking white on red at
// row 8, column 20; the cursor is left at row 20, column 20 for the message.
void DrawErrorBanner(dosio::Platform& pc);

// The report on the local screen and in TARVEL.ERR, and its line for the
// sysop (TellSysop): the file (when the error is a file's), its path, the
// cause with `detail`, the error and whether TARVEL.ERR took it.
[[noreturn]] void ReportError(Door& door, int number, int line,
                              const std::string& file = "",
                              const std::string& detail = "");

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
