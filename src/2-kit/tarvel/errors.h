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
  RunTimeError(int number, int line)
      : std::runtime_error("run-time error " + std::to_string(number)),
        number(number),
        line(line) {}
  int number;
  int line;
};

[[noreturn]] inline void RaiseError(int number, int line) {
  throw RunTimeError(number, line);
}

// Raises `number` at `line` unless it is 0.
inline void Check(int number, int line) {
  if (number != 0) RaiseError(number, line);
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
