// The real PC under the door: the host clock and DOS services, the sysop's
// terminal and the caller's link, chosen from the environment.
//
// The sysop's terminal: TARVEL_CONSOLE names a terminal device, or "none".
// Unset: in local mode the door's own standard input and output when they
// are a terminal; in remote mode the controlling terminal, unless it could
// be the caller's link; otherwise none (the screen is kept in memory only).
//
// The destructor gives both back on every end of the run: the link is
// released (terminal settings restored, the connections the door opened
// closed), then the sysop's terminal is restored.
#pragma once

#include <memory>
#include <string>

#include "dosio/console.h"
#include "dosio/host_clock.h"
#include "dosio/host_dos.h"
#include "dosio/video.h"
#include "serial/host_serial.h"
#include "tarvel/door.h"

namespace zembrol {

// The descriptors of the sysop's terminal; -1 when there is none.
struct SysopTerminal {
  int inputFd = -1;
  int outputFd = -1;
  bool owned = false;  // opened for the door, closed when it ends
};

// What the choice of the sysop's terminal comes to before anything is
// opened: none, the door's own standard input and output, or a device.
struct SysopTerminalPlan {
  enum class Kind { kNone, kOwn, kDevice };
  Kind kind = Kind::kNone;
  std::string device;  // kDevice
  std::string reason;  // why, in a few words, for the sysop
};

// Decides on the sysop's terminal as the header says, opening nothing.
// `rawTail` is the command tail as the door received it.
SysopTerminalPlan PlanSysopTerminal(dosio::Dos& dos,
                                    const std::string& rawTail);
// Opens the planned terminal; none when the device is not a terminal.
SysopTerminal OpenSysopTerminal(const SysopTerminalPlan& plan);
// Both in one.
SysopTerminal ChooseSysopTerminal(dosio::Dos& dos, const std::string& rawTail);

class HostPc {
 public:
  explicit HostPc(const std::string& rawTail);
  ~HostPc();
  HostPc(const HostPc&) = delete;
  HostPc& operator=(const HostPc&) = delete;
  tarvel::Platform Platform();

 private:
  dosio::HostClock clock_;
  dosio::VideoMemory video_;
  dosio::HostDos dos_;
  SysopTerminal terminal_;
  std::unique_ptr<dosio::LocalConsole> console_;
  std::unique_ptr<serial::HostSerialPort> serial_;
};

}  // namespace zembrol
