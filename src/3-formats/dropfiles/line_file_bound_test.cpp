// SPDX-License-Identifier: MIT
// The bound on a line file: a drop file, the door's configuration or
// PCBOARD.DAT past kMostLineFileBytes is refused unread, with its report,
// and left as it is; one at the bound is read as ever.
#include <gtest/gtest.h>

#include <string>

#include "door_files.h"
#include "dropfiles/readers.h"
#include "format_samples.h"
#include "registry/drop_files.h"
#include "session/start_door.h"
#include "tarvel/command_line.h"
#include "tarvel/line_file.h"
#include "test_door.h"

namespace dropfiles {
namespace {

using tarvel::kMostLineFileBytes;

// `bytes` with one more line that makes the file `size` bytes long.
std::string PaddedTo(std::string bytes, std::size_t size) {
  // The size must leave room for `bytes` and the two characters of the line end, or the unsigned
  // subtraction wraps round. `bytes` should end in a line end, or the padding lengthens its last
  // line. Ten bytes padded to 20 get eight 'x' and CR LF.
  std::string last = "\r\n";
  bytes += std::string(size - bytes.size() - last.size(), 'x') + last;
  return bytes;
}

bool ReportedTooLarge(const fakes::TestDoor& t) {
  // The report exists only after an error, so its presence is checked before its text is read.
  return t.FileExists("TARVEL.ERR") &&
         t.ReadFile("TARVEL.ERR").starts_with("Tarvelin: ERROR #  7 ");
}

TEST(LineFileBound, ADropFileOrPcboardDatPastTheBoundIsRefusedUntouched) {
  struct Target {
    const fakes::FormatSample* sample;
    std::string file;  // the file made large
  };
  std::vector<Target> targets;
  for (const fakes::FormatSample* sample :
       fakes::RegistrySamples(fakes::IsLineFile))
    targets.push_back({sample, sample->path});
  // Here the drop file itself keeps its size; the file made large is the PCBOARD.DAT that goes
  // with the sample.
  targets.push_back({fakes::SampleOf(kPcboardSys), "PCBOARD/PCBOARD.DAT"});
  for (const Target& target : targets) {
    // One size at the bound and one a byte over it pin the comparison from both sides: the bound
    // itself is still accepted.
    for (std::size_t size : {kMostLineFileBytes, kMostLineFileBytes + 1}) {
      SCOPED_TRACE(target.file + " of " + std::to_string(size) + " bytes");
      fakes::TestDoor t;
      // The sample is put in place first, so that the padding extends real contents and the size
      // is the only thing wrong with the file.
      fakes::PutSample(t, *target.sample,
                       fakes::SampleDropFile(*target.sample));
      std::string large = PaddedTo(t.ReadFile(target.file), size);
      t.WriteFile(target.file, large);
      t.RunToEnd([&] { registry::SelectDropFile(t.door); });
      bool refused = size > kMostLineFileBytes;
      EXPECT_EQ(ReportedTooLarge(t), refused);
      // Checked for both sizes: neither a refusal nor an ordinary read may alter the file.
      EXPECT_EQ(t.ReadFile(target.file), large);
      if (refused) {
        EXPECT_NE(t.journal.Errors().find("larger than the 1 MiB"),
                  std::string::npos)
            << t.journal.Text();
      }
    }
  }
}

TEST(LineFileBound, AConfigurationPastTheBoundIsRefused) {
  for (std::size_t size : {kMostLineFileBytes, kMostLineFileBytes + 1}) {
    fakes::TestDoor t;
    std::string config = PaddedTo("DOOR.SYS\r\nBBS\r\nJoe\r\nSysop\r\n", size);
    t.WriteFile("Z.CFG", config);
    // The drop file named in the configuration stays small, so a too-large report can come only
    // from the configuration.
    t.WriteFile("DOOR.SYS", fakes::DoorSysFor("COM1:", "JANE CALLER", 10, 50));
    t.RunToEnd(
        [&] { session::StartDoor(t.door, tarvel::ParseCommandLine("Z.CFG")); });
    EXPECT_EQ(ReportedTooLarge(t), size > kMostLineFileBytes) << size;
    EXPECT_EQ(t.ReadFile("Z.CFG"), config);
  }
}

TEST(LineFileBound, TheBoundedReadStopsOneBytePastTheBound) {
  struct Case {
    std::size_t size;
    int error;
  };
  // An empty file is no error, and a file far past the bound gives the same error as one a single
  // byte over.
  for (const Case& c : {Case{0, 0}, Case{kMostLineFileBytes, 0},
                        Case{kMostLineFileBytes + 1, tarvel::kOutOfMemory},
                        Case{3 * kMostLineFileBytes, tarvel::kOutOfMemory}}) {
    fakes::TestDoor t;
    t.WriteFile("BIG.TXT", std::string(c.size, 'a'));
    // The old contents show that the read replaces the string, and that a refused file leaves it
    // empty rather than partly filled.
    std::string bytes = "left over";
    EXPECT_EQ(tarvel::ReadLineFileBytes(t.disk, "BIG.TXT", bytes), c.error)
        << c.size;
    EXPECT_EQ(bytes.size(), c.error == 0 ? c.size : 0) << c.size;
  }
  // A missing file keeps its own error and is not confused with one that is too large.
  fakes::TestDoor t;
  std::string bytes;
  EXPECT_EQ(tarvel::ReadLineFileBytes(t.disk, "MISSING.TXT", bytes),
            tarvel::kFileNotFound);
}

}  // namespace
}  // namespace dropfiles
