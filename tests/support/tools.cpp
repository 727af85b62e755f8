// SPDX-License-Identifier: MIT
// The program look-up of tools.h.
#include "tools.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace fakes {

// Walks the folders of PATH in order and stops at the first candidate that access() reports as
// executable.
std::string ProgramPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  // An unset PATH yields no folders, so the result is "".
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    // An empty entry means the current directory: "/bin::/opt" tries ./man second.
    std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// Searches afresh on each call, with nothing cached.
bool HaveProgram(const std::string& name) { return !ProgramPath(name).empty(); }

std::string MissingTool(const std::string& program) {
  return "missing tool: " + program +
         " is not installed (scripts/install-deps installs it)";
}

}  // namespace fakes
