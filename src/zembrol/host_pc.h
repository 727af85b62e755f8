// The real PC under the door: the host clock and DOS services, the sysop's
// terminal and the caller's link, chosen from the environment.
#pragma once

#include <memory>
#include <string>

#include "dosio/console.h"
#include "dosio/host_clock.h"
#include "dosio/host_dos.h"
#include "dosio/video.h"
#include "serial/serial.h"
#include "tarvel/door.h"

namespace zembrol {

class HostPc {
 public:
  // `rawTail` is the command tail, for the choices that depend on it.
  explicit HostPc(const std::string& rawTail);
  ~HostPc();
  tarvel::Platform Platform();

 private:
  dosio::HostClock clock_;
  dosio::VideoMemory video_;
  dosio::HostDos dos_;
  std::unique_ptr<dosio::LocalConsole> console_;
  std::unique_ptr<serial::SerialPort> serial_;
};

}  // namespace zembrol
