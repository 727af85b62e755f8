// SPDX-License-Identifier: MIT
// How a run ends. EndDoor and ReportError do their work and then throw
// ProgramEnd with the exit code; only main catches it. A run-time error is
// thrown as RunTimeError with its BASIC error number and the place (the
// line) where it happened; the error trap of the module whose procedure was
// running turns it into ReportError.
#pragma once

#include <stdexcept>
#include <string>

#include "dosio/error_numbers.h"

namespace tarvel {

// The kit raises the error numbers the DOS services answer.
using enum dosio::ErrorNumber;

struct Door;

struct ProgramEnd {
  int exitCode = 0;
};

class RunTimeError : public std::runtime_error {
 public:
  RunTimeError(int number, int line, std::string file = "")
      : std::runtime_error("run-time error " + std::to_string(number)),
        number(number),
        line(line),
        file(std::move(file)) {}
  int number;
  int line;
  // The file whose operation failed, as the door named it ("" when the
  // error is no file's), and what more is known of the cause: the sysop's
  // line on standard error tells both.
  std::string file;
  std::string detail;
};

[[noreturn]] inline void RaiseError(int number, int line,
                                    const std::string& file = "") {
  throw RunTimeError(number, line, file);
}

// Raises `number` at `line` unless it is 0; `file` is the file whose
// operation answered it.
inline void Check(int number, int line, const std::string& file = "") {
  if (number != 0) RaiseError(number, line, file);
}

// Runs `procedure`; a run-time error it raises without naming a file is
// raised again as the error of `file`, with `detail` (when it gives one)
// telling where in it.
template <class Procedure, class Detail>
decltype(auto) AsErrorOf(const std::string& file, Detail&& detail,
                         Procedure&& procedure) {
  try {
    return procedure();
  } catch (RunTimeError& error) {
    if (error.file.empty()) {
      error.file = file;
      error.detail = detail(error);
    }
    throw;
  }
}

// The modules, each with its own error trap.
enum class Module {
  kZembrol,
  kTarvel,
  kDisplay,
  kClrEol,
  kGetSys,
  kPutSys,
  kScrSave
};

// The trap: the kit core's clears the local screen first; all hand the
// error to ReportError, which ends the program.
[[noreturn]] void Trap(Door& door, Module module, const RunTimeError& error);

// Runs a procedure of `module` under its trap.
template <class Procedure>
decltype(auto) UnderTrap(Door& door, Module module, Procedure&& procedure) {
  try {
    return procedure();
  } catch (const RunTimeError& error) {
    Trap(door, module, error);
  }
}

}  // namespace tarvel
