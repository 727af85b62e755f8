// For the tests of the PCBoard readers and writers only: the PCBoard node of
// tests/fixtures/pcboard (written by make_fixtures.py there), copied into a
// TestDoor's scratch folder under PCBOARD/, where its PCBOARD.DAT expects
// the users file and the callers log.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_door.h"
#include "tarvel/line_file.h"
#include "tarvel/text.h"
#include "test_door.h"

namespace getsys::pcb_test {

inline std::string Fixture(const std::string& name) {
  std::ifstream in(fakes::SourceDir() / "tests" / "fixtures" / "pcboard" / name,
                   std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline const char* const kNodeFiles[] = {"PCBOARD.SYS", "USERS.SYS",
                                         "PCBOARD.DAT", "USERS", "CALLER1"};

// `value` stored low byte first in `width` bytes.
inline std::string LowFirst(std::int64_t value, std::size_t width) {
  std::string bytes;
  for (std::size_t i = 0; i < width; ++i)
    bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// The line TARVEL.ERR holds for an error report of `number` at `line`.
inline std::string ErrorLogged(int number, int line) {
  return "ERROR # " + tarvel::PrintForm(number) + " in Line" +
         tarvel::PrintForm(line);
}

class PcbNode {
 public:
  explicit PcbNode(fakes::TestDoor& t) : t_(t) {
    for (const char* name : kNodeFiles) Write(name, Fixture(name));
  }

  void Write(const std::string& name, const std::string& bytes) {
    t_.WriteFile("PCBOARD/" + name, bytes);
  }
  std::string Read(const std::string& name) const {
    return t_.ReadFile("PCBOARD/" + name);
  }
  bool Exists(const std::string& name) const {
    return t_.FileExists("PCBOARD/" + name);
  }
  void Remove(const std::string& name) { t_.RemoveFile("PCBOARD/" + name); }

  // Changes bytes of a file at an offset.
  void Patch(const std::string& name, std::size_t offset,
             const std::string& bytes) {
    std::string file = Read(name);
    file.replace(offset, bytes.size(), bytes);
    Write(name, file);
  }
  // Replaces line `number` (1 is the first) of PCBOARD.DAT.
  void SetPcbDatLine(std::size_t number, const std::string& text) {
    std::vector<std::string> lines = tarvel::SplitLines(Read("PCBOARD.DAT"));
    lines.at(number - 1) = text;
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    Write("PCBOARD.DAT", bytes);
  }

  // Every file of the node, to compare before and after.
  std::vector<std::string> Snapshot() const {
    std::vector<std::string> files;
    for (const char* name : kNodeFiles) files.push_back(Read(name));
    return files;
  }

 private:
  fakes::TestDoor& t_;
};

}  // namespace getsys::pcb_test
