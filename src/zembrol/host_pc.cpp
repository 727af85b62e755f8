#include "zembrol/host_pc.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "dosio/ncurses_console.h"
#include "getsys/conventions.h"
#include "serial/link_name.h"

namespace zembrol {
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
std::unique_ptr<dosio::LocalConsole> MakeConsole(
    const SysopTerminal& terminal) {
  if (terminal.inputFd >= 0)
    if (std::unique_ptr<dosio::LocalConsole> console =
            dosio::MakeNcursesConsole(terminal.inputFd, terminal.outputFd))
      return console;
  return std::make_unique<dosio::NullConsole>();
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

SysopTerminalPlan PlanSysopTerminal(dosio::Dos& dos,
                                    const std::string& rawTail) {
  using Kind = SysopTerminalPlan::Kind;
  if (std::optional<std::string> named = dos.GetEnv("TARVEL_CONSOLE")) {
    if (named->empty() || getsys::Upper(*named) == "NONE")
      return {Kind::kNone, "", "TARVEL_CONSOLE says none"};
    return {Kind::kDevice, *named, "named by TARVEL_CONSOLE"};
  }
  std::string tail = getsys::Upper(getsys::TrimLeft(rawTail));
  if (tail.find("LOCAL") != std::string::npos) {
    if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO))
      return {Kind::kOwn, "", "a local run on a terminal"};
    return {Kind::kNone, "",
            "a local run whose standard input and output are no terminal"};
  }
  bool fossilMode = tail.find("/FD") != std::string::npos;
  auto environment = [&dos](const std::string& name) {
    return dos.GetEnv(name);
  };
  for (const serial::LinkName& link :
       serial::PossibleLinks(environment, fossilMode))
    if (IsControllingTerminal(link))
      return {Kind::kNone, "",
              "the controlling terminal could be the caller's link"};
  return {Kind::kDevice, "/dev/tty", "the controlling terminal"};
}

SysopTerminal OpenSysopTerminal(const SysopTerminalPlan& plan) {
  switch (plan.kind) {
    case SysopTerminalPlan::Kind::kNone:
      return {};
    case SysopTerminalPlan::Kind::kOwn:
      return {STDIN_FILENO, STDOUT_FILENO, false};
    case SysopTerminalPlan::Kind::kDevice:
      return OpenTerminal(plan.device);
  }
  return {};
}

SysopTerminal ChooseSysopTerminal(dosio::Dos& dos, const std::string& rawTail) {
  return OpenSysopTerminal(PlanSysopTerminal(dos, rawTail));
}

HostPc::HostPc(const std::string& rawTail)
    : terminal_(ChooseSysopTerminal(dos_, rawTail)),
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

tarvel::Platform HostPc::Platform() {
  return tarvel::Platform{clock_, video_, *console_, dos_, *serial_};
}

}  // namespace zembrol
