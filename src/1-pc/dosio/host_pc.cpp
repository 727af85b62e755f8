// SPDX-License-Identifier: MIT
// The host set-up: the sysop's terminal chosen, the painter started on
// it, and the link made ready for start-up to open.
#include "dosio/host_pc.h"

#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "dosio/ncurses_console.h"
#include "serial/link_name.h"
#include "serial/system_file.h"

namespace dosio {
namespace {

// The device number of the controlling terminal, from the process's status
// on Linux (field 7, tty_nr, after the parenthesised command name); 0 when
// there is none or it cannot be told.
dev_t ControllingTerminalDevice() {
  // The line is short; a longer one is cut, and a cut that leaves out the
  // fields tells nothing.
  std::string text = serial::ReadSystemFile("/proc/self/stat", 1024);
  std::string_view line(text);
  std::size_t name = line.rfind(')');
  if (name == std::string_view::npos) return 0;
  // After the name: the state (one character), then parent, process group,
  // session and terminal, each a number.
  std::string fields(line.substr(name + 1));
  char state = 0;
  long parent = 0, group = 0, session = 0, terminal = 0;
  if (std::sscanf(fields.c_str(), " %c %ld %ld %ld %ld", &state, &parent,
                  &group, &session, &terminal) != 5)
    return 0;
  return static_cast<dev_t>(terminal);
}

// The node /dev/tty, which stands for whichever terminal controls the
// process that opens it.
bool IsControllingTerminalNode(dev_t device) { return device == makedev(5, 0); }

// The terminal behind a descriptor, as a device number (also through
// /dev/tty, which TIOCGDEV sees through); 0 when it is no terminal.
dev_t TerminalDevice(int fd) {
  if (fd < 0 || ::isatty(fd) != 1) return 0;
  unsigned int device = 0;
  if (::ioctl(fd, TIOCGDEV, &device) == 0) return static_cast<dev_t>(device);
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) return 0;
  if (IsControllingTerminalNode(info.st_rdev))
    return ControllingTerminalDevice();
  return info.st_rdev;
}

// The terminal a device node stands for, found by its node without opening
// it (an open can raise a modem's DTR); 0 when it is no terminal device.
dev_t DeviceOfNode(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return 0;
  return IsControllingTerminalNode(info.st_rdev) ? ControllingTerminalDevice()
                                                 : info.st_rdev;
}

// Whether the terminal with this device number is the one this link names.
bool IsTheLink(dev_t device, const serial::LinkName& link) {
  if (device == 0) return false;
  switch (link.kind) {
    case serial::LinkName::Kind::kStdio:
      return TerminalDevice(STDIN_FILENO) == device ||
             TerminalDevice(STDOUT_FILENO) == device;
    case serial::LinkName::Kind::kDescriptor:
      return TerminalDevice(link.descriptor) == device;
    case serial::LinkName::Kind::kDevice:
      return DeviceOfNode(link.device) == device;
    case serial::LinkName::Kind::kTcp:
      return false;
  }
  return false;
}

// Whether a terminal (by the device numbers of its descriptors or of its
// node) is the caller's link, or could be: the link this run uses (when
// known) and every link the environment names.
bool CouldBeTheLink(const std::vector<dev_t>& devices, dosio::Dos& dos,
                    bool fossil, const std::string& link) {
  auto environment = [&dos](const std::string& name) {
    return dos.GetEnv(name);
  };
  std::vector<serial::LinkName> links =
      serial::PossibleLinks(environment, fossil);
  if (!link.empty())
    if (std::optional<serial::LinkName> used = serial::ParseLinkName(link))
      links.push_back(*used);
  for (dev_t device : devices)
    for (const serial::LinkName& possible : links)
      if (IsTheLink(device, possible)) return true;
  return false;
}

std::vector<dev_t> DevicesOf(const SysopTerminal& terminal) {
  return {TerminalDevice(terminal.inputFd), TerminalDevice(terminal.outputFd)};
}

// The terminal a plan names, without opening anything.
std::vector<dev_t> DevicesOf(const SysopTerminalPlan& plan) {
  switch (plan.kind) {
    case SysopTerminalPlan::Kind::kNone:
      return {};
    case SysopTerminalPlan::Kind::kOwn:
      return {TerminalDevice(STDIN_FILENO), TerminalDevice(STDOUT_FILENO)};
    case SysopTerminalPlan::Kind::kDevice:
      return {DeviceOfNode(plan.device)};
  }
  return {};
}

// What a descriptor or device node stands for, to tell whether two are
// the same connection: the terminal's device, or the open file (a socket,
// a pipe) by its inode.
struct Identity {
  bool known = false;
  dev_t terminal = 0;
  dev_t device = 0;
  ino_t inode = 0;
};

Identity IdentityOf(int fd) {
  struct stat info;
  if (fd < 0 || ::fstat(fd, &info) != 0) return {};
  return {true, TerminalDevice(fd), info.st_dev, info.st_ino};
}

bool IsTerminalOrSocket(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return false;
  return S_ISCHR(info.st_mode) || S_ISSOCK(info.st_mode);
}

bool Same(const Identity& a, const Identity& b) {
  if (!a.known || !b.known) return false;
  if (a.terminal != 0 || b.terminal != 0) return a.terminal == b.terminal;
  return a.device == b.device && a.inode == b.inode;
}

// The ends of a link as they stand before (or without) opening it: the
// descriptors it names, or its device node's terminal.
std::vector<Identity> IdentitiesOf(const serial::LinkName& link) {
  switch (link.kind) {
    case serial::LinkName::Kind::kStdio:
      return {IdentityOf(STDIN_FILENO), IdentityOf(STDOUT_FILENO)};
    case serial::LinkName::Kind::kDescriptor:
      return {IdentityOf(link.descriptor)};
    case serial::LinkName::Kind::kDevice: {
      dev_t device = DeviceOfNode(link.device);
      if (device == 0) return {};
      return {Identity{true, device, 0, 0}};
    }
    case serial::LinkName::Kind::kTcp:
      // A connection the door makes itself: never its standard error.
      return {};
  }
  return {};
}

void Close(const SysopTerminal& terminal) {
  if (!terminal.owned) return;
  ::close(terminal.inputFd);
  if (terminal.outputFd != terminal.inputFd) ::close(terminal.outputFd);
}

// Opens a terminal device for the sysop. The open never waits (a FIFO or a
// line without carrier under that name) and takes nothing but a terminal.
SysopTerminal OpenTerminal(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  if (!::isatty(fd)) {
    ::close(fd);
    return {};
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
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

SysopTerminalPlan PlanSysopTerminal(dosio::Dos& dos, HostSwitches switches,
                                    bool localRun, const std::string& link) {
  using Kind = SysopTerminalPlan::Kind;
  SysopTerminalPlan plan;
  if (std::optional<std::string> named = dos.GetEnv("TARVEL_CONSOLE")) {
    if (named->empty() || ::strcasecmp(named->c_str(), "NONE") == 0)
      return {Kind::kNone, "", "TARVEL_CONSOLE says none"};
    plan = {Kind::kDevice, *named, "named by TARVEL_CONSOLE"};
  } else if (localRun && ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
    plan = {Kind::kOwn, "", "a local run on a terminal"};
  } else {
    return {Kind::kNone, "",
            localRun ? "a local run whose standard input and output are no "
                       "terminal"
                     : "a remote caller, and TARVEL_CONSOLE names none"};
  }
  if (!localRun && CouldBeTheLink(DevicesOf(plan), dos, switches.fossil, link))
    return {Kind::kNone, "", "the terminal could be the caller's link"};
  return plan;
}

bool TerminalChosenAtStart(dosio::Dos& dos, HostSwitches switches) {
  return switches.local || dos.GetEnv("TARVEL_CONSOLE").has_value();
}

SysopTerminalPlan PlanSysopTerminalForRun(dosio::Dos& dos,
                                          HostSwitches switches, bool localRun,
                                          const std::string& link) {
  if (!TerminalChosenAtStart(dos, switches))
    return PlanSysopTerminal(dos, switches, localRun, link);
  SysopTerminalPlan plan = PlanSysopTerminal(dos, switches, switches.local, "");
  if (!localRun && CouldBeTheLink(DevicesOf(plan), dos, switches.fossil, link))
    return {SysopTerminalPlan::Kind::kNone, "",
            "the terminal is the caller's link"};
  return plan;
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

SysopTerminal ChooseSysopTerminal(dosio::Dos& dos, HostSwitches switches,
                                  bool localRun, const std::string& link) {
  SysopTerminal terminal =
      OpenSysopTerminal(PlanSysopTerminal(dos, switches, localRun, link));
  if (terminal.inputFd < 0) return {};
  // Asked once more of the terminal as opened, which is what counts.
  if (!localRun &&
      CouldBeTheLink(DevicesOf(terminal), dos, switches.fossil, link)) {
    Close(terminal);
    return {};
  }
  return terminal;
}

HostConsole::HostConsole(dosio::Dos& dos, HostSwitches switches)
    : dos_(dos),
      switches_(switches),
      painter_(std::make_unique<dosio::NullConsole>()) {
  // Known from the command line alone: the LOCAL switch, or a terminal
  // named for the sysop. Otherwise the drop file tells (ChooseTerminal).
  if (TerminalChosenAtStart(dos, switches)) {
    Use(ChooseSysopTerminal(dos, switches, switches.local, ""));
    chosen_ = true;
  }
}

HostConsole::~HostConsole() { Release(); }

void HostConsole::ChooseTerminal(bool localRun, const std::string& link) {
  if (!chosen_) {
    chosen_ = true;
    Use(ChooseSysopTerminal(dos_, switches_, localRun, link));
    return;
  }
  // A terminal named from the start is given up when it is the very link
  // this run uses.
  if (!localRun && terminal_.inputFd >= 0 &&
      CouldBeTheLink(DevicesOf(terminal_), dos_, switches_.fossil, link))
    Release();
}

void HostConsole::Use(const SysopTerminal& terminal) {
  Release();
  terminal_ = terminal;
  painter_ = MakeConsole(terminal_);
}

void HostConsole::Release() {
  painter_ = std::make_unique<dosio::NullConsole>();
  Close(terminal_);
  terminal_ = {};
}

HostPc::HostPc(HostSwitches switches)
    : switches_(switches),
      console_(std::make_unique<HostConsole>(dos_, switches)),
      serial_(std::make_unique<serial::HostSerialPort>(
          [this](const std::string& name) { return dos_.GetEnv(name); })),
      gathering_(std::make_unique<serial::GatheringPort>(*serial_)) {
  IgnoreFileSizeSignal();
  dos_.GuardStandardError([this] { return StandardErrorIsTheLink(); });
}

HostPc::~HostPc() {
  std::string problem = serial_->Problem();
  if (!problem.empty()) {
    journal_.Error("no link to the caller: " + problem);
    dos_.WriteStandardError("zembrol: no link to the caller: " + problem +
                            "\n");
  }
  gathering_.reset();
  serial_.reset();
  console_.reset();
  // Told once the sysop's terminal is itself again.
  dos_.FlushStandardError();
}

bool HostPc::StandardErrorIsTheLink() {
  Identity error = IdentityOf(STDERR_FILENO);
  if (!error.known) return false;
  auto environment = [this](const std::string& name) {
    return dos_.GetEnv(name);
  };
  std::vector<serial::LinkName> links =
      serial::PossibleLinks(environment, switches_.fossil);
  if (serial_ && !serial_->HeldName().empty())
    if (std::optional<serial::LinkName> held =
            serial::ParseLinkName(serial_->HeldName()))
      links.push_back(*held);
  for (const serial::LinkName& link : links)
    for (const Identity& end : IdentitiesOf(link))
      if (Same(error, end)) return true;
  // A BBS that runs its doors on a pty, or hands the caller over on standard
  // input, leaves standard error on the caller's connection as well. When
  // the link was looked for elsewhere (a forgotten /FD), that connection is
  // still the caller's: in a remote run, standard error that is standard
  // input's terminal or socket is written only when it is the sysop's own
  // terminal.
  if (!switches_.local && Same(error, IdentityOf(STDIN_FILENO)) &&
      IsTerminalOrSocket(STDIN_FILENO)) {
    int sysop = console_ ? console_->TerminalHandle().Descriptor() : -1;
    return !Same(error, IdentityOf(sysop));
  }
  return false;
}

Platform HostPc::Platform() {
  return dosio::Platform{clock_, video_, cons_,       *console_,
                         dos_,   disk_,  *gathering_, journal_};
}

}  // namespace dosio
