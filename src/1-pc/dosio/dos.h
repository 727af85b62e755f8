// SPDX-License-Identifier: MIT
// DOS services of the emulated PC other than the disk: environment, version,
// exit code and outside programs. The files are the Disk's (dosio/disk.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "serial/host_handle.h"

namespace dosio {

class Dos {
 public:
  virtual ~Dos() = default;

  virtual std::optional<std::string> GetEnv(const std::string& name) = 0;
  virtual void GetVersion(int& major, int& minor) = 0;
  // The code the program ends with (only its low byte counts).
  virtual void SetExitCode(int code) { exitCode_ = code & 0xFF; }
  int ExitCode() const { return exitCode_; }

  // The program RunProgram would start for this first word: its path, or
  // nullopt when there is none to start.
  virtual std::optional<std::string> FindProgram(const std::string& name) = 0;
  // Starts a program with these words (no shell between), waits for it and
  // answers its exit status, or -1 when it could not be started.
  virtual int RunProgram(const std::vector<std::string>& words) = 0;
  // Runs the sysop's command interpreter interactively and waits for it.
  // `terminal` is the sysop's terminal, given to it as its standard streams.
  virtual void RunShell(serial::HostHandle terminal) = 0;

  // Writes a notice to the program's standard error, for the person or
  // script that started it when no local screen shows the notice.
  virtual void WriteStandardError(const std::string& text) = 0;

 private:
  int exitCode_ = 0;
};

}  // namespace dosio
