// SPDX-License-Identifier: MIT
// Files for the door and text counts for the tests (door_files.h).
#include "door_files.h"

#include <map>

namespace fakes {

// The search resumes after the whole match, so "aa" is counted twice in "aaaa", at 0 and 2. The
// part must not be empty, because its length is what moves the search on.
std::size_t CountOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + part.size()))
    ++count;
  return count;
}

std::string DoorSysFor(const std::string& port, const std::string& userName,
                       int uploadK, int downloadK) {
  // The lines that are not empty, by their number.
  const std::map<int, std::string> filled{
      {1, port},
      {2, "38400"},
      {3, "8"},
      {4, "1"},
      {5, "38400"},
      {6, "Y"},
      {7, "N"},
      {8, "N"},
      {9, "N"},
      {10, userName},
      {11, "SPRINGFIELD"},
      {15, "20"},
      {16, "7"},
      {17, "12/20/93"},
      {18, "3600"},
      {19, "60"},
      {20, "GR"},
      {21, "23"},
      {26, "9"},
      {28, "3"},
      {29, "4"},
      {33, "C:\\BBS"},
      {34, "C:\\BBS\\GEN"},
      {35, "JOE SYSOP"},
      {44, "09:30"},
      {48, std::to_string(uploadK)},
      {49, std::to_string(downloadK)},
  };
  std::string bytes;
  for (int line = 1; line <= 52; ++line) {
    auto found = filled.find(line);
    if (found != filled.end()) bytes += found->second;
    bytes += "\r\n";
  }
  return bytes;
}

std::string DoorConfig(const std::string& dropFileLine,
                       const std::string& limit) {
  // The limit goes in as the text given, unchecked, so a test can write any form of it.
  return dropFileLine + "\r\nTest BBS\r\nJoe\r\nSysop\r\n" + limit +
         "\r\nN\r\n1\r\nVIP\r\nFRIEND\r\nCOSYSOP\r\n";
}

std::filesystem::path SourceDir() {
#ifdef ZEMBROL_SOURCE_DIR
  return ZEMBROL_SOURCE_DIR;
#else
  // Without the build's path, the tests must be run from the top of the source tree.
  return std::filesystem::current_path();
#endif
}

}  // namespace fakes
