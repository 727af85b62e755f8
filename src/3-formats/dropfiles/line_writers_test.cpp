// SPDX-License-Identifier: MIT
// What the line-file writers share at the door's exit: a drop file that
// cannot be written back is a run-time error report, and the file the BBS
// wrote stays as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "dropfiles/readers.h"
#include "fixtures.h"
#include "format_samples.h"
#include "registry/drop_files.h"
#include "session/end_door.h"
#include "tarvel/report_error.h"
#include "tarvel/text.h"
#include "test_door.h"

namespace dropfiles {
namespace {

// The drop file's own write fails (the disk is full) or its rename over the
// old file does (the folder is read-only); the error log beside it can
// still be written.
TEST(LineWriters, WriteFailureIsReportedAndTheFileKept) {
  auto writesLines = [](const registry::DropFileFormat& format) {
    return format.lines.table != nullptr;
  };
  struct Case {
    fakes::MemoryDisk::Step step;
    int error;
  } cases[] = {{fakes::MemoryDisk::Step::kWrite, dosio::kDiskFull},
               {fakes::MemoryDisk::Step::kRename, dosio::kPermissionDenied}};
  for (const Case& c : cases) {
    for (const fakes::FormatSample* sample :
         fakes::RegistrySamples(writesLines)) {
      const std::string& name = sample->path;
      fakes::TestDoor t;
      std::string bytes = fakes::SampleDropFile(*sample);
      fakes::PutSample(t, *sample, bytes);
      ASSERT_EQ(t.RunToEnd([&] { registry::SelectDropFile(t.door); }), -1)
          << name;
      t.door.state.SecurityLevel += 1;  // something to write back
      t.disk.Plant({.step = c.step, .path = name, .error = c.error});
      EXPECT_EQ(t.RunToEnd([&] { session::EndDoor(t.door, "N"); }), 0) << name;
      EXPECT_NE(t.ScreenText().find(tarvel::ErrorMessage(c.error)),
                std::string::npos)
          << name;
      EXPECT_NE(t.ReadFile("TARVEL.ERR")
                    .find("ERROR # " + tarvel::PrintForm(c.error)),
                std::string::npos)
          << name << ": " << t.ReadFile("TARVEL.ERR");
      EXPECT_EQ(t.ReadFile(name), bytes) << name;
    }
  }
}

}  // namespace
}  // namespace dropfiles
