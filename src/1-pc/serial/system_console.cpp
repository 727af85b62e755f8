// SPDX-License-Identifier: MIT
// The system's console of system_console.h.
#include "serial/system_console.h"

#include <sys/stat.h>

#include <algorithm>
#include <string_view>

#include "serial/system_file.h"

namespace serial {
namespace {

// Terminals are compared here by device number rather than by path, so another node or a symbolic
// link to the same terminal still matches. IsSystemConsole looks up its path and searches the
// numbers that SystemConsoleDevices gathers from the console node and the active list. Zero stands
// for a path that is missing or not a character device, and it never enters that list.
dev_t DeviceOf(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return 0;
  return info.st_rdev;
}

}  // namespace

std::vector<dev_t> SystemConsoleDevices(const SystemConsolePaths& paths) {
  std::vector<dev_t> devices;
  if (dev_t node = DeviceOf(paths.consoleNode)) devices.push_back(node);
  // The names in the list stand between blanks.
  std::string list = ReadSystemFile(paths.activeList, 4096);
  std::string_view rest(list);
  while (true) {
    std::size_t start = rest.find_first_not_of(" \t\n");
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    std::string name(rest.substr(0, rest.find_first_of(" \t\n")));
    // The name is cut off before it is checked, so a refused name cannot come round again and keep
    // the loop running.
    rest.remove_prefix(name.size());
    // A name is a node of the device folder, never a path of its own.
    if (name.find("..") != std::string::npos) continue;
    if (dev_t device = DeviceOf(paths.deviceFolder + "/" + name))
      devices.push_back(device);
  }
  return devices;
}

bool IsSystemConsole(const std::string& path, const SystemConsolePaths& paths) {
  dev_t device = DeviceOf(path);
  // Without a device there is nothing to compare, so the console's files are not read.
  if (device == 0) return false;
  std::vector<dev_t> console = SystemConsoleDevices(paths);
  return std::find(console.begin(), console.end(), device) != console.end();
}

std::string SystemConsoleProblem(const std::string& path) {
  return path +
         " is the system's console, never a caller's link (a BBS that passes "
         "the caller on standard input needs /FD on the door's command line)";
}

}  // namespace serial
