// SPDX-License-Identifier: MIT
// The sysop's terminal: where the video memory is shown and where the
// sysop's keys come from. A key is given as the PC's keyboard gives it: one
// character, or NUL followed by the scan code for an extended key (arrows,
// Home, F1 to F10, Alt-N, Alt-X). The terminal only ever receives what is
// painted from cells, never a raw byte of a drop file or of a caller.
#pragma once

#include <string>

#include "dosio/video.h"
#include "serial/host_handle.h"

namespace dosio {

class LocalConsole {
 public:
  virtual ~LocalConsole() = default;
  // The next key, or "" when none is waiting. Never waits.
  virtual std::string ReadKey() = 0;
  virtual bool KeyWaiting() = 0;
  // Brings the terminal up to date with the video memory.
  virtual void Present(const VideoMemory& video) = 0;
  // What becomes ready to read when a key arrives, or none.
  virtual serial::HostHandle KeyHandle() const { return {}; }
  // The sysop's terminal, handed to the shell as its standard streams, or
  // none.
  virtual serial::HostHandle TerminalHandle() const { return {}; }
  // True when a sysop sits at a real terminal (the shell can be offered).
  virtual bool Interactive() const { return false; }
  // Hands the terminal to another program and takes it back.
  virtual void Suspend() {}
  virtual void Resume() {}
  // Start-up tells which run this is once the drop file is read: whether the
  // caller sits at the BBS's console, and the name of a remote caller's link
  // ("" in a local run). The host chooses the sysop's terminal by it.
  virtual void ChooseTerminal(bool /*localRun*/, const std::string& /*link*/) {}
};

// No terminal: the screen is kept in memory only and no key ever comes.
class NullConsole : public LocalConsole {
 public:
  std::string ReadKey() override { return ""; }
  bool KeyWaiting() override { return false; }
  void Present(const VideoMemory&) override {}
};

// Scan codes of the sysop keys, as the second byte of an extended key.
namespace scan {
constexpr char kAltX = 0x2D;
constexpr char kAltN = 0x31;
constexpr char kF3 = 0x3D;
constexpr char kF4 = 0x3E;
constexpr char kF5 = 0x3F;
constexpr char kF7 = 0x41;
constexpr char kF8 = 0x42;
constexpr char kF9 = 0x43;
constexpr char kF10 = 0x44;
constexpr char kHome = 0x47;
constexpr char kUp = 0x48;
constexpr char kLeft = 0x4B;
constexpr char kRight = 0x4D;
constexpr char kDown = 0x50;
}  // namespace scan

inline std::string ExtendedKey(char scanCode) {
  return std::string{'\0', scanCode};
}

}  // namespace dosio
