// SPDX-License-Identifier: MIT
// The error trap, ReportError, the error messages and TARVEL.ERR.
#include "tarvel/report_error.h"

#include <array>
#include <new>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "dosio/clock.h"
#include "dosio/routines.h"
#include "dosio/video.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"
#include "tarvel/text.h"

namespace tarvel {
namespace {

// The texts stand in the table itself, not behind pointers: a table of
// pointers is relocated at every start of the door.
struct ErrorText {
  int number;
  // 24 bytes hold 23 characters and the closing zero. The longest texts, such as "Subscript out of
  // range", have 22, and a literal too long for the array does not compile.
  char text[24];
};
// The array size must match the number of entries. A size too large would leave zeroed entries at
// the end, and ErrorMessage(0) would then answer an empty text instead of "Undefined error".
constexpr std::array<ErrorText, 31> kErrorMessages{{
    {1, "NEXT without FOR"},      {2, "Syntax Error"},
    {3, "RETURN without GOSUB"},  {4, "Out of DATA"},
    {5, "Illegal Function Call"}, {6, "Overflow"},
    {7, "Out of Memory"},         {9, "Subscript out of range"},
    {10, "Duplicate Definition"}, {11, "Division by Zero"},
    {13, "Type Mismatch"},        {14, "Out of String Space"},
    {24, "Device Timeout"},       {26, "FOR without NEXT"},
    {29, "WHILE without WEND"},   {30, "WEND without WHILE"},
    {50, "FIELD overflow"},       {52, "Bad File Number"},
    {53, "File not found"},       {54, "Bad File Mode"},
    {55, "File already OPEN"},    {57, "Device I/O Error"},
    {58, "File Already Exists"},  {61, "Disk Full"},
    {62, "Input Past End"},       {63, "Bad record number"},
    {64, "Bad file name"},        {68, "Device unavailable"},
    {70, "Permission denied"},    {75, "Path/File access error"},
    {76, "Path not found"},
}};

constexpr const char* kErrorLogName = "TARVEL.ERR";

// Begins with a blank because both log lines append it directly after their last number.
std::string DateAndTime(dosio::Clock& clock) {
  return " ON " + dosio::DateText(clock) + " AT " + dosio::TimeText(clock);
}

}  // namespace

std::string ErrorMessage(int number) {
  // The numbers have gaps, so the table is searched rather than indexed: 8, for one, matches no
  // entry and falls through to the text below.
  for (const auto& [code, message] : kErrorMessages)
    if (code == number) return message;
  return "Undefined error";
}

std::string ReportErrorLogLine(dosio::Clock& clock, int number, int line) {
  return "Tarvelin: ERROR # " + tarvel::PrintForm(number) + " in Line" +
         tarvel::PrintForm(line) + DateAndTime(clock);
}

std::string EndDoorLogLine(dosio::Clock& clock, int number, int line) {
  return "Tarvelin: ERROR # " + tarvel::PrintForm(number) + " AT LINE " +
         tarvel::PrintForm(line) + DateAndTime(clock);
}

int WriteErrorLog(dosio::Disk& disk, const std::string& line) {
  // The CR LF is added here, so callers pass the bare line and can hand the same text to TellSysop
  // when the write fails.
  return disk.AppendLog(kErrorLogName, line + "\r\n");
}

void AppendErrorLog(dosio::Platform& pc, const std::string& line) {
  if (WriteErrorLog(pc.disk, line) != 0)
    TellSysop(pc, "TARVEL.ERR cannot be written: " + line);
}

void TellSysop(dosio::Platform& pc, const std::string& line,
               dosio::Journal::Level level) {
  if (level == dosio::Journal::Level::kError)
    pc.journal.Error(line);
  else
    pc.journal.Notice(line);
  pc.dos.WriteStandardError("zembrol: " + line + "\n");
}

void TellSysop(Door& door, const std::string& line,
               dosio::Journal::Level level) {
  TellSysop(door.pc, line, level);
}

void TellSysop(Door& door, const std::string& file, const std::string& cause) {
  // Either separator counts, and the last one wins: "BBS/ZEMBROL.CFX" is named "ZEMBROL.CFX". The
  // full path is still worked out from the whole of `file`, not from the shortened name.
  std::size_t slash = file.find_last_of("/\\");
  std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  TellSysop(door, Visible(name) + ": " + Visible(door.pc.disk.FullPath(file)) +
                      ": " + cause);
}

void JournalNotice(Door& door, const std::string& line) {
  door.pc.journal.Notice(line);
}

std::string FileErrorCause(int number) {
  switch (number) {
    case kFileNotFound:
      return "not found";
    case kPathNotFound:
      return "a folder on its path is missing";
    case kPermissionDenied:
      return "permission denied";
    case kPathFileAccessError:
      return "not a file the door can open (a folder, a device, a FIFO, a "
             "symbolic link)";
    case kDiskFull:
      return "the disk or the file-size limit (ulimit -f) is full";
    case kInputPastEnd:
      return "it ends too early";
    default:
      // Numbers without a wording of their own fall back on the BASIC message in lower case, so 6
      // becomes "overflow". The answer is therefore never empty, which ReportError relies on when
      // it puts ": " after a file's cause.
      return Lower(ErrorMessage(number));
  }
}

void DrawErrorBanner(dosio::Platform& pc) {
  int attribute = 0;
  dosio::MakeAttribute(31, 4, attribute);
  dosio::DrawBigText(pc, "ERROR!", "#", 8, 20, attribute);
  pc.video.Locate(20, 20);
}

void ReportError(Door& door, int number, int line, const std::string& file,
                 const std::string& detail) {
  // Kept for whoever looks at the ended run (the self-check does).
  door.run.pendingErrorNumber = number;
  door.run.pendingErrorLine = line;
  dosio::VideoMemory& video = door.pc.video;
  std::string message = ErrorMessage(number);
  // The window goes back to its full rows before the clear, so that rows outside a smaller window
  // left by the failed screen are covered too.
  video.SetWindow(1, dosio::kWindowRows);
  video.SetColour(7, 0);
  video.ClearWindow();
  video.Bell();
  // Must come before the message is printed, since it leaves the cursor where the message belongs.
  DrawErrorBanner(door.pc);
  video.SetColour(28, 0);
  video.Print(message);
  video.SetColour(15, 0);
  video.PrintLine("  Aborting.......");
  dosio::DelaySecondsOrKey(door.pc, 2);
  // Built after the wait, so the time in the line is that of the logging and not of the error
  // itself.
  std::string logLine = ReportErrorLogLine(door.pc.clock, number, line);
  // WriteErrorLog rather than AppendErrorLog: a failure is worked into the single report below
  // instead of giving the sysop a second line.
  int logError = WriteErrorLog(door.pc.disk, logLine);
  // The same report for the sysop, in one plain line; the
  // log's line too when TARVEL.ERR did not take it, so it is not lost.
  std::string cause = file.empty() ? "" : FileErrorCause(number);
  if (!detail.empty())
    cause += (cause.empty() ? "" : " ") + ("(" + detail + ")");
  std::string report = "error " + std::to_string(number) + " \"" + message +
                       "\" in line " + std::to_string(line);
  report += logError == 0
                ? ", logged in TARVEL.ERR"
                : "; TARVEL.ERR (" + door.pc.disk.FullPath(kErrorLogName) +
                      ") cannot be written: " + FileErrorCause(logError) +
                      ", so its line is told here instead: " + logLine;
  if (file.empty())
    TellSysop(door, (cause.empty() ? "" : cause + ": ") + report);
  else
    TellSysop(door, file, cause + ": " + report);
  // Does nothing when the link is not open, so errors before the port is opened can come this way
  // too. It has to precede EndProgram, which does not return.
  door.link.Close();
  EndProgram(door, 0);
}

// Rethrows the exception to sort it by its type, so `error` must not be null. Types derived from
// those named are caught with them: a std::filesystem::filesystem_error, being a
// std::system_error, gives kDeviceIoError.
int ErrorNumberOfException(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  } catch (const std::length_error&) {
    return kOutOfStringSpace;
  } catch (const std::system_error&) {
    return kDeviceIoError;
  } catch (...) {
    return kIllegalFunctionCall;
  }
}

// Works in two stages. The first try runs the door and only notes what went wrong; the second
// makes the report. ReportError itself ends by raising ProgramEnd, and a handler's own exception
// is not caught by the other handlers of the same try, so reporting from inside the first stage
// would let that ProgramEnd escape.
int RunToProgramEnd(Door& door, const std::function<void()>& run) {
  // The place of a report of an error that reached the end of the run.
  constexpr int kUnexpectedErrorPlace = 0;
  int number = 0;
  int line = kUnexpectedErrorPlace;
  std::string file, detail;
  try {
    run();
    // A run that simply returns, without EndProgram, still answers the exit code DOS holds.
    return door.pc.dos.ExitCode();
  } catch (const ProgramEnd& end) {
    return end.exitCode;
  } catch (const RunTimeError& error) {
    // Raised outside every procedure's trap.
    number = error.number;
    line = error.line;
    file = error.file;
    detail = error.detail;
  } catch (...) {
    // An exception of any other type carries no place, so `line` stays 0 and `file` and `detail`
    // stay empty.
    number = ErrorNumberOfException(std::current_exception());
  }
  try {
    ReportError(door, number, line, file, detail);
  } catch (const ProgramEnd& end) {
    return end.exitCode;
  }
}

// Where a procedure's caught error goes on to the report. It does not return, because ReportError
// ends the program, so nothing after a call to it runs.
void Trap(Door& door, Module module, const RunTimeError& error) {
  door.run.pendingErrorNumber = error.number;
  door.run.pendingErrorLine = error.line;
  // For this module the screen is cleared in the window still in force, before ReportError sets
  // its own.
  if (module == Module::kTarvel) {
    door.pc.video.SetColour(7, 0);
    door.pc.video.ClearWindow();
  }
  ReportError(door, error.number, error.line, error.file, error.detail);
}

}  // namespace tarvel
