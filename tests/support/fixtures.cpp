// SPDX-License-Identifier: MIT
// The example files and the line-file joiner of fixtures.h.
#include "fixtures.h"

#include <fstream>
#include <sstream>

#include "door_files.h"
#include "tarvel/line_file.h"

namespace fakes {

// Supplies file contents for tests: ExampleFile reads an example byte for byte, and WithLines
// splits given bytes, replaces chosen lines and joins them again through CrLfLines.
std::string ExampleFile(const std::string& name) {
  std::ifstream in(SourceDir() / "example" / name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

std::string WithLines(std::string_view bytes,
                      const std::map<std::size_t, std::string>& lines) {
  std::vector<std::string> all = tarvel::SplitLines(bytes);
  for (const auto& [number, text] : lines) {
    if (number > all.size()) all.resize(number);
    all[number - 1] = text;
  }
  return CrLfLines(all);
}

}  // namespace fakes
