// Random byte flips of every example line-file drop file, through the
// selection and the write-back as a run goes: the door either ends in its
// own report with the drop file untouched, or reads it and writes back a
// file that reads and writes back to the same bytes again.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "fixtures.h"
#include "getsys/readers.h"
#include "run_door.h"
#include "session/drop_files.h"
#include "session/end_door.h"
#include "test_door.h"

namespace getsys {
namespace {

struct Outcome {
  bool reported = false;  // ended in an error report
  std::string dropFile;   // the drop file afterwards
};

Outcome ReadAndWriteBack(const std::string& name, const std::string& bytes) {
  fakes::TestDoor t;
  t.WriteFile(name, bytes);
  if (name == "USERINFO.DAT")
    t.WriteFile("DOOR.SYS", fakes::ExampleFile("DOOR.SYS"));
  t.door.state.DropFilePath = name;
  t.door.state.NewLine = "\r\n";
  t.door.run.config.emplace("2\r\n3\r\n");
  Outcome outcome;
  if (t.RunToEnd([&] { SelectDropFile(t.door); }) != -1) {
    outcome.reported = true;
  } else {
    t.door.state.LocalMode = 1;
    t.RunToEnd([&] { tarvel::EndDoor(t.door, "N"); });
    outcome.reported = t.FileExists("TARVEL.ERR");
  }
  outcome.dropFile = t.ReadFile(name);
  return outcome;
}

TEST(DropFileByteFlips, ReportLeavesTheFileAndAWriteBackIsStable) {
  const char* names[] = {"DOOR.SYS",     "CALLINFO.BBS", "CHAIN.TXT",
                         "DORINFO1.DEF", "SFDOORS.DAT",  "USERINFO.DAT",
                         "GTUSER.BBS",   "TRIBBS.SYS"};
  std::mt19937 random(1993);
  for (const char* name : names) {
    std::string original = fakes::ExampleFile(name);
    ASSERT_FALSE(original.empty()) << name;
    for (int round = 0; round < 60; ++round) {
      std::string bytes = original;
      int flips = 1 + static_cast<int>(random() % 4);
      for (int i = 0; i < flips; ++i)
        bytes[random() % bytes.size()] = static_cast<char>(random() % 256);
      Outcome first = ReadAndWriteBack(name, bytes);
      if (first.reported) {
        EXPECT_EQ(first.dropFile, bytes) << name << " round " << round;
        continue;
      }
      // CHAIN.TXT and GTUSER.BBS are never written back.
      if (std::string(name) == "CHAIN.TXT" ||
          std::string(name) == "GTUSER.BBS") {
        EXPECT_EQ(first.dropFile, bytes) << name;
        continue;
      }
      Outcome second = ReadAndWriteBack(name, first.dropFile);
      EXPECT_FALSE(second.reported) << name << " round " << round;
      EXPECT_EQ(second.dropFile, first.dropFile) << name << " round " << round;
    }
  }
}

}  // namespace
}  // namespace getsys
