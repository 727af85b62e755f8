// The example files and the line-file joiner of fixtures.h.
#include "fixtures.h"

#include <fstream>
#include <sstream>

#include "run_door.h"

namespace fakes {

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

}  // namespace fakes
