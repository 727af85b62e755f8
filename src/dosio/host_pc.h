// The real PC under the door: the host clock and DOS services, the sysop's
// terminal and the caller's link, chosen from the environment.
//
// The sysop's terminal: TARVEL_CONSOLE names a terminal device, or "none".
// Unset: in a local run the door's own standard input and output when they
// are a terminal; otherwise the controlling terminal, unless it could be
// the caller's link; otherwise none (the screen is kept in memory only).
//
// The destructor gives both back on every end of the run: the link is
// released (terminal settings restored, the connections the door opened
// closed), then the sysop's terminal is restored.
#pragma once

#include <memory>
#include <string>

#include "dosio/cons.h"
#include "dosio/console.h"
#include "dosio/host_clock.h"
#include "dosio/host_dos.h"
#include "dosio/platform.h"
#include "dosio/video.h"
#include "serial/host_serial.h"

namespace dosio {

// What the host set-up takes from the door's command line.
struct HostSwitches {
  bool local = false;   // a local run (LOCAL)
  bool fossil = false;  // the link is the FOSSIL connection (/FD)
};

// The descriptors of the sysop's terminal; -1 when there is none.
struct SysopTerminal {
  int inputFd = -1;
  int outputFd = -1;
  bool owned = false;  // opened for the door, closed when it ends
};

// Chooses the sysop's terminal as the header says.
SysopTerminal ChooseSysopTerminal(Dos& dos, HostSwitches switches);

class HostPc {
 public:
  explicit HostPc(HostSwitches switches);
  ~HostPc();
  HostPc(const HostPc&) = delete;
  HostPc& operator=(const HostPc&) = delete;
  dosio::Platform Platform();

 private:
  HostClock clock_;
  VideoMemory video_;
  ConsDevice cons_{video_};
  HostDos dos_;
  HostDisk disk_;
  SysopTerminal terminal_;
  std::unique_ptr<LocalConsole> console_;
  std::unique_ptr<serial::HostSerialPort> serial_;
};

}  // namespace dosio
