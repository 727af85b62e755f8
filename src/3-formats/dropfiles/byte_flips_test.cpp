// SPDX-License-Identifier: MIT
// Random byte flips of the sample of every line-file drop file, through the
// selection and the write-back as a run goes: the door either ends in its
// own report with the drop file untouched, or reads it and writes back a
// file that reads and writes back to the same bytes again.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "dropfiles/readers.h"
#include "fixtures.h"
#include "format_samples.h"
#include "registry/drop_files.h"
#include "session/end_door.h"
#include "test_door.h"

namespace dropfiles {
namespace {

struct Outcome {
  bool reported = false;  // ended in an error report
  std::string dropFile;   // the drop file afterwards
};

Outcome ReadAndWriteBack(const fakes::FormatSample& sample,
                         const std::string& bytes) {
  fakes::TestDoor t;
  fakes::PutSample(t, sample, bytes);
  t.door.state.NewLine = "\r\n";
  Outcome outcome;
  if (t.RunToEnd([&] { registry::SelectDropFile(t.door); }) != -1) {
    outcome.reported = true;
  } else {
    t.door.state.LocalMode = 1;
    t.RunToEnd([&] { session::EndDoor(t.door, "N"); });
    outcome.reported = t.FileExists("TARVEL.ERR");
  }
  outcome.dropFile = t.ReadFile(sample.path);
  return outcome;
}

TEST(DropFileByteFlips, ReportLeavesTheFileAndAWriteBackIsStable) {
  std::mt19937 random(1993);
  // The record formats' files are not lines; their own tests damage them.
  for (const fakes::FormatSample* sample :
       fakes::RegistrySamples(fakes::IsLineFile)) {
    const std::string& name = sample->path;
    std::string original = fakes::SampleDropFile(*sample);
    ASSERT_FALSE(original.empty()) << name;
    for (int round = 0; round < 60; ++round) {
      std::string bytes = original;
      int flips = 1 + static_cast<int>(random() % 4);
      for (int i = 0; i < flips; ++i)
        bytes[random() % bytes.size()] = static_cast<char>(random() % 256);
      Outcome first = ReadAndWriteBack(*sample, bytes);
      if (first.reported) {
        EXPECT_EQ(first.dropFile, bytes) << name << " round " << round;
        continue;
      }
      // CHAIN.TXT and GTUSER.BBS are never written back.
      if (!sample->writtenBack) {
        EXPECT_EQ(first.dropFile, bytes) << name;
        continue;
      }
      Outcome second = ReadAndWriteBack(*sample, first.dropFile);
      EXPECT_FALSE(second.reported) << name << " round " << round;
      EXPECT_EQ(second.dropFile, first.dropFile) << name << " round " << round;
    }
  }
}

}  // namespace
}  // namespace dropfiles
