// The host set-up: the sysop's terminal chosen, the painter started on
// it, and the link made ready for start-up to open.
#include "dosio/host_pc.h"

#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "dosio/ncurses_console.h"
#include "serial/link_name.h"

namespace dosio {
namespace {

// The descriptor is this process's controlling terminal.
bool IsControllingTerminal(int fd) {
  return ::isatty(fd) && ::tcgetpgrp(fd) != -1;
}

// The device number of the controlling terminal, from the process's status
// on Linux (field 7, tty_nr, after the parenthesised command name); 0 when
// there is none or it cannot be told.
dev_t ControllingTerminalDevice() {
  std::ifstream status("/proc/self/stat");
  std::stringstream text;
  text << status.rdbuf();
  std::string line = text.str();
  std::size_t name = line.rfind(')');
  if (name == std::string::npos) return 0;
  std::istringstream fields(line.substr(name + 1));
  std::string state;
  long parent = 0, group = 0, session = 0, terminal = 0;
  if (!(fields >> state >> parent >> group >> session >> terminal)) return 0;
  return static_cast<dev_t>(terminal);
}

// A connection the caller's link could be is the controlling terminal.
bool IsControllingTerminal(const serial::LinkName& link) {
  switch (link.kind) {
    case serial::LinkName::Kind::kStdio:
      return IsControllingTerminal(STDIN_FILENO) ||
             IsControllingTerminal(STDOUT_FILENO);
    case serial::LinkName::Kind::kDescriptor:
      return IsControllingTerminal(link.descriptor);
    case serial::LinkName::Kind::kDevice: {
      struct stat info;
      dev_t controlling = ControllingTerminalDevice();
      return controlling != 0 && ::stat(link.device.c_str(), &info) == 0 &&
             S_ISCHR(info.st_mode) && info.st_rdev == controlling;
    }
    case serial::LinkName::Kind::kTcp:
      return false;
  }
  return false;
}

SysopTerminal OpenTerminal(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {};
  if (!::isatty(fd)) {
    ::close(fd);
    return {};
  }
  return {fd, fd, true};
}

// The painter on the chosen terminal; without one, or when ncurses cannot
// start there, the screen is kept in memory only.
std::unique_ptr<LocalConsole> MakeConsole(const SysopTerminal& terminal) {
  if (terminal.inputFd >= 0)
    if (std::unique_ptr<LocalConsole> console =
            MakeNcursesConsole(terminal.inputFd, terminal.outputFd))
      return console;
  return std::make_unique<NullConsole>();
}

// A write past the file-size limit of the BBS's start script (ulimit -f)
// must fail as a write the DOS services report, not end the program by
// SIGXFSZ with both terminals raw and a temporary file beside the drop file.
void IgnoreFileSizeSignal() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace

SysopTerminal ChooseSysopTerminal(Dos& dos, HostSwitches switches) {
  if (std::optional<std::string> named = dos.GetEnv("TARVEL_CONSOLE")) {
    if (named->empty() || ::strcasecmp(named->c_str(), "NONE") == 0) return {};
    return OpenTerminal(*named);
  }
  if (switches.local) {
    if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO))
      return {STDIN_FILENO, STDOUT_FILENO, false};
    return {};
  }
  auto environment = [&dos](const std::string& name) {
    return dos.GetEnv(name);
  };
  for (const serial::LinkName& link :
       serial::PossibleLinks(environment, switches.fossil))
    if (IsControllingTerminal(link)) return {};
  return OpenTerminal("/dev/tty");
}

HostPc::HostPc(HostSwitches switches)
    : terminal_(ChooseSysopTerminal(dos_, switches)),
      console_(MakeConsole(terminal_)),
      serial_(std::make_unique<serial::HostSerialPort>(
          [this](const std::string& name) { return dos_.GetEnv(name); })) {
  IgnoreFileSizeSignal();
}

HostPc::~HostPc() {
  std::string problem = serial_->Problem();
  serial_.reset();
  console_.reset();
  if (terminal_.owned) {
    ::close(terminal_.inputFd);
    if (terminal_.outputFd != terminal_.inputFd) ::close(terminal_.outputFd);
  }
  // Told once the sysop's terminal is itself again.
  if (!problem.empty())
    std::fprintf(stderr, "zembrol: no link to the caller: %s\n",
                 problem.c_str());
}

Platform HostPc::Platform() {
  return dosio::Platform{clock_, video_, cons_,   *console_,
                         dos_,   disk_,  *serial_};
}

}  // namespace dosio
