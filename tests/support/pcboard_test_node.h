// SPDX-License-Identifier: MIT
// For the tests of the PCBoard readers and writers only: the PCBoard node of
// tests/fixtures/pcboard (written by make_fixtures.py there), copied into a
// TestDoor's scratch folder under PCBOARD/, where its PCBOARD.DAT expects
// the users file and the callers log.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "caller_session.h"
#include "door_files.h"
#include "fixtures.h"
#include "registry/drop_files.h"
#include "tarvel/line_file.h"
#include "tarvel/report_error.h"
#include "tarvel/text.h"
#include "test_door.h"

namespace dropfiles::pcb_test {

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
    Write("PCBOARD.DAT", fakes::CrLfLines(lines));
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

// The writers' tests: the node's caller as start-up leaves it on
// `dropFile` (PCBOARD.SYS or USERS.SYS), and that format's write-back.
class StartedNodeTest : public ::testing::Test {
 protected:
  StartedNodeTest(const char* dropFile, void (*write)(tarvel::Door& door))
      : dropFile_(dropFile), write_(write) {}
  // Start-up on the node as it stands.
  void Read() {
    fakes::StartOnDropFile(t, std::string("PCBOARD\\") + dropFile_,
                           {.bbsName = "Zembrol Demo BBS"});
  }
  int Write() {
    return t.RunToEnd([&] { write_(t.door); });
  }
  fakes::TestDoor t;
  PcbNode node{t};
  tarvel::DoorState& s = t.door.state;

 private:
  const char* dropFile_;
  void (*write_)(tarvel::Door& door);
};

// One row of a failure table of the PCBoard readers and writers: a way to
// break the node (or the run's state) and the report it ends in.
struct NodeFailure {
  const char* what;
  std::function<void(fakes::TestDoor&, PcbNode&)> breakIt;
  int error;
  int line;
  bool hangUp = false;  // the write-back of a hang-up (the log-off)
};

// Reading `dropFile` (PCBOARD.SYS or USERS.SYS) of a node broken each way
// ends the run in the row's report, with exit code 0.
inline void ExpectReadsReported(const std::string& dropFile,
                                const std::vector<NodeFailure>& cases) {
  for (const NodeFailure& c : cases) {
    fakes::TestDoor t;
    PcbNode node(t);
    c.breakIt(t, node);
    t.door.state.DropFilePath = "PCBOARD\\" + dropFile;
    EXPECT_EQ(t.RunToEnd([&] { registry::SelectDropFile(t.door); }), 0)
        << c.what;
    EXPECT_NE(t.ReadFile("TARVEL.ERR").find(ErrorLogged(c.error, c.line)),
              std::string::npos)
        << c.what << ": " << t.ReadFile("TARVEL.ERR");
  }
}

// `write` after start-up on `dropFile` of a whole node and the node then
// broken each way: the row's report on the screen and in the log, and, as
// the failure is found before the first write, every file as it was.
inline void ExpectWritesReported(const std::string& dropFile,
                                 void (*write)(tarvel::Door& door),
                                 const std::vector<NodeFailure>& cases) {
  for (const NodeFailure& c : cases) {
    fakes::TestDoor t;
    PcbNode node(t);
    fakes::StartOnDropFile(t, "PCBOARD\\" + dropFile);
    t.door.state.HangUpRequested = c.hangUp ? 1 : 0;
    t.door.state.SecurityLevel = 99;  // a change that would be written
    c.breakIt(t, node);
    std::vector<std::string> before = node.Snapshot();
    EXPECT_EQ(t.RunToEnd([&] { write(t.door); }), 0) << c.what;
    EXPECT_NE(t.ScreenRow(20).find(tarvel::ErrorMessage(c.error)),
              std::string::npos)
        << c.what << ": " << t.ScreenRow(20);
    EXPECT_NE(t.ReadFile("TARVEL.ERR").find(ErrorLogged(c.error, c.line)),
              std::string::npos)
        << c.what << ": " << t.ReadFile("TARVEL.ERR");
    EXPECT_EQ(node.Snapshot(), before) << c.what;
  }
}

}  // namespace dropfiles::pcb_test
