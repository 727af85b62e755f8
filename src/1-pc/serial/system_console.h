// SPDX-License-Identifier: MIT
// The system's console: the terminal the kernel writes its messages to and
// a login prompt may wait on; on a virtual machine it is often the first
// serial port, which then reports carrier with nothing attached. It is
// nobody's caller, so the door never opens it as the link. Where the host
// tells which terminals it is stands in SystemConsolePaths, so that a test
// can name a terminal of its own as the console.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace serial {

struct SystemConsolePaths {
  // The node that stands for the console, whichever terminal it is.
  std::string consoleNode = "/dev/console";
  // The kernel's list of the console's terminals by name ("tty0 ttyS0").
  std::string activeList = "/sys/class/tty/console/active";
  // Where the named terminals' nodes are.
  std::string deviceFolder = "/dev";
};

// The device numbers of the console's terminals, the console node's own
// among them.
std::vector<dev_t> SystemConsoleDevices(const SystemConsolePaths& paths);

// Whether the device node at `path` is one of the console's terminals
// (found by its node, without opening it).
bool IsSystemConsole(const std::string& path, const SystemConsolePaths& paths);

// Why such a device is not taken, and the likely slip behind it: a BBS that
// passes its caller on standard input, started without /FD.
std::string SystemConsoleProblem(const std::string& path);

}  // namespace serial
