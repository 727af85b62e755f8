// SPDX-License-Identifier: MIT
// A drop file changed under the door during the run (deleted, replaced by
// the next caller's, rewritten in place) is left alone by the write-back,
// which tells TARVEL.ERR and the system journal instead; one that is as the
// door read it is written back as ever.
#include <gtest/gtest.h>

#include <string>

#include "dropfiles/readers.h"
#include "format_samples.h"
#include "registry/drop_files.h"
#include "session/end_door.h"
#include "test_door.h"

namespace registry {
namespace {

enum class Change { kNone, kDeleted, kReplaced, kRewritten };

TEST(DropFileChanged, TheWriteBackLeavesAFileThatIsNoLongerTheOneItRead) {
  struct Case {
    Change change;
    const char* told;  // in TARVEL.ERR; nullptr: nothing is told
  };
  for (const fakes::FormatSample* sample : fakes::RegistrySamples()) {
    if (!sample->writtenBack) continue;
    for (const Case& c :
         {Case{Change::kNone, nullptr},
          Case{Change::kDeleted, "was deleted during the run"},
          Case{Change::kReplaced,
               "was replaced by another file during the run"},
          Case{Change::kRewritten, "was rewritten during the run"}}) {
      SCOPED_TRACE(sample->path + ", change " +
                   std::to_string(static_cast<int>(c.change)));
      fakes::TestDoor t;
      const std::string& read = fakes::SampleDropFile(*sample);
      fakes::PutSample(t, *sample, read);
      t.door.state.NewLine = "\r\n";
      ASSERT_EQ(t.RunToEnd([&] { SelectDropFile(t.door); }), -1);
      // The next caller's file: the same bytes but for the first one.
      std::string next = read;
      next[0] = next[0] == 'N' ? 'M' : 'N';
      switch (c.change) {
        case Change::kNone:
          break;
        case Change::kDeleted:
          ASSERT_EQ(t.disk.Remove(sample->path), 0);
          break;
        case Change::kReplaced:
          t.WriteFile(sample->path, read);
          break;
        case Change::kRewritten:
          ASSERT_EQ(t.disk.WriteAt(sample->path, 0, next.substr(0, 1)), 0);
          break;
      }
      std::optional<std::string> left =
          t.disk.Contents(t.disk.ResolvePath(sample->path));
      t.door.state.LocalMode = 1;
      t.RunToEnd([&] { session::EndDoor(t.door, "N"); });
      std::string log =
          t.FileExists("TARVEL.ERR") ? t.ReadFile("TARVEL.ERR") : "";
      if (c.told == nullptr) {
        EXPECT_EQ(log, "");
        continue;
      }
      EXPECT_EQ(t.disk.Contents(t.disk.ResolvePath(sample->path)), left);
      EXPECT_NE(log.find(c.told), std::string::npos) << log;
      EXPECT_TRUE(log.starts_with("Tarvelin: ")) << log;
      EXPECT_EQ(log.find("Tarvelin: ", 1), std::string::npos) << log;
      EXPECT_NE(t.journal.Errors().find(c.told), std::string::npos)
          << t.journal.Text();
    }
  }
}

}  // namespace
}  // namespace registry
