// SPDX-License-Identifier: MIT
// The host's side of the self-check (HostProbes of check.h): what it looks
// at on this machine besides the door's own run, each without opening the
// link or writing anything.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "check/check.h"
#include "dosio/host_journal.h"
#include "serial/link_name.h"
#include "serial/system_console.h"
#include "serial/system_file.h"

namespace check {
namespace {

// Whether standard input is what a BBS hands its caller on: a socket or a
// pty (a pseudo-terminal), and which.
std::string StandardInputKind() {
  struct stat info;
  if (::fstat(STDIN_FILENO, &info) != 0) return "";
  if (S_ISSOCK(info.st_mode)) return "a socket";
  const char* name =
      ::isatty(STDIN_FILENO) == 1 ? ::ttyname(STDIN_FILENO) : nullptr;
  if (name != nullptr && std::string_view(name).starts_with("/dev/pts/"))
    return "a pty";
  return "";
}

// What a run started as this check is would write on standard error: a
// terminal gets the reports (unless it is the caller's link, as standard
// input's pty is under a BBS), a pipe, file or socket only with
// TARVEL_STDERR=on.
std::string StandardErrorUse() {
  const char* asked = std::getenv("TARVEL_STDERR");
  bool on = asked != nullptr && std::string_view(asked) == "on";
  if (::isatty(STDERR_FILENO) == 1) {
    struct stat error, input;
    bool sameAsInput = ::fstat(STDERR_FILENO, &error) == 0 &&
                       ::fstat(STDIN_FILENO, &input) == 0 &&
                       error.st_rdev == input.st_rdev && S_ISCHR(input.st_mode);
    if (sameAsInput && !StandardInputKind().empty())
      return "the terminal of standard input: in a run for a remote caller "
             "that is the caller's link, and nothing is written there";
    return "a terminal: the reports are shown there";
  }
  return on ? "no terminal: the reports are written there (TARVEL_STDERR=on)"
            : "no terminal: nothing is written there (TARVEL_STDERR=on "
              "writes the reports there, for a BBS that logs a door's "
              "standard error and sends it nowhere else)";
}

// A serial port's lines from the driver's table ("0: uart:16550A port:...
// RTS|DTR|DSR|CD"), read without opening the port; "" where it is not
// there or not readable.
std::string SerialPortCarrier(const std::string& device,
                              const std::string& table) {
  constexpr std::string_view kPrefix = "/dev/ttyS";
  if (!device.starts_with(kPrefix)) return "";
  std::string number = device.substr(kPrefix.size());
  std::string ports = serial::ReadSystemFile(table, 64 * 1024);
  std::string_view rest(ports);
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string line(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view()
                                         : rest.substr(end + 1);
    if (!line.starts_with(number + ":")) continue;
    if (line.find("uart:unknown") != std::string::npos)
      return "no port: the serial driver finds no UART behind " + device;
    std::string lines = line.substr(line.rfind(' ') + 1);
    bool carrier = ("|" + lines + "|").find("|CD|") != std::string::npos;
    return carrier ? "present (DCD is on)"
                   : "none (DCD is off): the door would find no caller";
  }
  return "";
}

// The carrier of a descriptor the BBS hands over: a socket or pipe until it
// hangs up, a terminal by its DCD line where it has one.
std::string DescriptorCarrier(int fd) {
  struct stat info;
  if (::fcntl(fd, F_GETFD) == -1 || ::fstat(fd, &info) != 0) return "";
  if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))
    return "none: descriptor " + std::to_string(fd) + " is a file";
  if (S_ISCHR(info.st_mode) && ::isatty(fd) != 1) {
    struct stat null;
    if (::stat("/dev/null", &null) == 0 && info.st_rdev == null.st_rdev)
      return "none: descriptor " + std::to_string(fd) + " is /dev/null";
  }
  pollfd look{fd, POLLIN | POLLRDHUP, 0};
  if (::poll(&look, 1, 0) == 1 && (look.revents & (POLLHUP | POLLRDHUP)) != 0)
    return "none: the other side has hung up";
  int lines = 0;
  if (::isatty(fd) == 1 && ::ioctl(fd, TIOCMGET, &lines) == 0)
    return (lines & TIOCM_CAR) != 0 ? "present (DCD is on)"
                                    : "none (DCD is off)";
  return "present (until the other side hangs up)";
}

std::string LinkCarrier(const serial::LinkName& link,
                        const std::string& serialPorts) {
  switch (link.kind) {
    case serial::LinkName::Kind::kDevice:
      return SerialPortCarrier(link.device, serialPorts);
    case serial::LinkName::Kind::kDescriptor:
      return DescriptorCarrier(link.descriptor);
    case serial::LinkName::Kind::kStdio:
      return DescriptorCarrier(STDIN_FILENO);
    case serial::LinkName::Kind::kTcp:
      return "";
  }
  return "";
}

}  // namespace

CheckHost HostProbes(std::string keptDropFile,
                     serial::SystemConsolePaths console,
                     std::string serialPorts) {
  CheckHost host;
  host.keptDropFile = std::move(keptDropFile);
  host.writable = [](const std::string& path, bool folder) {
    return ::faccessat(AT_FDCWD, path.c_str(), folder ? W_OK | X_OK : W_OK,
                       AT_EACCESS) == 0;
  };
  host.user = "user id " + std::to_string(::geteuid());
  host.isSymbolicLink = [](const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
  };
  host.isSystemConsole = [console](const std::string& device) {
    return serial::IsSystemConsole(device, console);
  };
  host.carrier = [serialPorts](const serial::LinkName& link) {
    return LinkCarrier(link, serialPorts);
  };
  host.standardInput = StandardInputKind;
  host.linkThere = [](const serial::LinkName& link) {
    struct stat info;
    switch (link.kind) {
      case serial::LinkName::Kind::kDevice:
        return ::stat(link.device.c_str(), &info) == 0;
      case serial::LinkName::Kind::kDescriptor:
        return ::fcntl(link.descriptor, F_GETFD) != -1;
      case serial::LinkName::Kind::kStdio:
      case serial::LinkName::Kind::kTcp:
        return true;
    }
    return true;
  };
  host.journal =
      dosio::HostJournal([](const std::string& name) {
        const char* value = std::getenv(name.c_str());
        return value ? std::optional<std::string>(value) : std::nullopt;
      }).Where();
  host.standardError = StandardErrorUse;
  return host;
}

}  // namespace check
