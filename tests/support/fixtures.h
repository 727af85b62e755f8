// Test fixtures shared by the drop-file tests: the example node's files and
// line files put together from their lines.
#pragma once

#include <string>
#include <vector>

namespace fakes {

// The bytes of a file of example/ (a path below it, such as "pcboard/USERS").
std::string ExampleFile(const std::string& name);
// The lines joined, each ended by CR LF, as a BBS writes a line file.
std::string CrLfLines(const std::vector<std::string>& lines);

}  // namespace fakes
