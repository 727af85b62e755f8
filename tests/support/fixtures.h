// SPDX-License-Identifier: MIT
// Test fixtures shared by the drop-file tests: the example node's files and
// line files put together from their lines.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fakes {

// The bytes of a file of example/ (a path below it, such as "pcboard/USERS").
std::string ExampleFile(const std::string& name);
// The lines joined, each ended by CR LF, as a BBS writes a line file.
std::string CrLfLines(const std::vector<std::string>& lines);
// A line file with some of its lines replaced, by their number from 1 (a
// number past the end adds blank lines up to it), joined as CrLfLines.
std::string WithLines(std::string_view bytes,
                      const std::map<std::size_t, std::string>& lines);

}  // namespace fakes
