// SPDX-License-Identifier: MIT
// The built door on the example drop file of each BBS format, as that BBS
// runs it: the configuration file's name as the only argument, so the drop
// file is read at start and written back at exit. Each example caller logged
// on at the BBS's console, so no link is needed.
//
// The scratch folder holds the drop file and the configuration, but not
// ZEMBROL.ANS or .ASC: a denied caller then gets "File not found!" instead
// of a screen that waits for Enter, and the run ends by itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "dropfiles/readers.h"
#include "fixtures.h"
#include "format_samples.h"
#include "registry/drop_files.h"
#include "run_door.h"
#include "tarvel/line_file.h"

namespace {

using fakes::RunDoor;
using fakes::ScratchFolder;

// A line the write-back may change, and the test of its new text.
using LineCheck = std::function<bool(const std::string&)>;

// A whole number from `lowest` to `highest`, after `prefix`.
LineCheck WholeNumberFrom(int lowest, int highest,
                          const std::string& prefix = "") {
  return [=](const std::string& text) {
    if (text.rfind(prefix, 0) != 0) return false;
    std::string digits = text.substr(prefix.size());
    if (digits.empty() ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    int value = std::atoi(digits.c_str());
    return value >= lowest && value <= highest;
  };
}

// The minutes left now: the example callers had 45, and a minute of the
// clock may pass while the door runs.
LineCheck MinutesLeft(const std::string& prefix = "") {
  return WholeNumberFrom(44, 45, prefix);
}

LineCheck Exactly(const std::string& expected) {
  return [=](const std::string& text) { return text == expected; };
}

using fakes::FormatSample;

// The test of a line the write-back changes.
LineCheck CheckOf(const fakes::LineChange& change) {
  switch (change.kind) {
    case fakes::LineChange::kMinutesLeft:
      return MinutesLeft(change.text);
    case fakes::LineChange::kMinutesOnline:
      return WholeNumberFrom(0, 1439, change.text);
    case fakes::LineChange::kExactly:
      return Exactly(change.text);
  }
  return Exactly(change.text);
}

// Every format of the registry whose sample the built door runs here; the
// others have end-to-end tests of their own.
std::vector<const FormatSample*> RunSamples() {
  std::vector<const FormatSample*> samples;
  for (const FormatSample* sample : fakes::RegistrySamples())
    if (!sample->allowedLimit.empty()) samples.push_back(sample);
  return samples;
}

// Shown by name in test output, not as the struct's bytes.
struct FormatCase {
  const FormatSample* sample;
};
void PrintTo(const FormatCase& format, std::ostream* out) {
  *out << format.sample->path;
}

std::vector<FormatCase> Cases() {
  std::vector<FormatCase> cases;
  for (const FormatSample* sample : RunSamples()) cases.push_back({sample});
  return cases;
}

class FormatRun : public ::testing::TestWithParam<FormatCase> {
 protected:
  void SetUp() override {
    const FormatSample& format = *GetParam().sample;
    original = fakes::SampleDropFile(format);
    ASSERT_FALSE(original.empty()) << format.path;
    folder.Write(format.path, original);
    for (std::size_t i = 1; i < format.files.size(); ++i)
      folder.Write(format.files[i].name,
                   fakes::SampleFileBytes(format.files[i]));
  }
  void Configure(const std::string& limit) {
    const FormatSample& format = *GetParam().sample;
    folder.Write("ZEMBROL.CFG",
                 format.path + "\r\nZembrol Demo BBS\r\nJoe\r\nSysop\r\n" +
                     format.extraKitLines + limit +
                     "\r\nN\r\n1\r\nVIP\r\nFRIEND\r\nCOSYSOP\r\n");
  }
  fakes::DoorRun Run() {
    fakes::DoorRun run = RunDoor(folder.Path(), {"ZEMBROL.CFG"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(folder.Exists("TARVEL.ERR")) << folder.Read("TARVEL.ERR");
    return run;
  }
  // The drop file after the run differs from the one read only in the
  // lines the format's write-back changes.
  void ExpectWrittenBackAsRead() {
    const FormatSample& format = *GetParam().sample;
    std::string after = folder.Read(format.path);
    if (!format.writtenBack) {
      EXPECT_EQ(after, original);
      return;
    }
    std::vector<std::string> before = tarvel::SplitLines(original);
    std::vector<std::string> lines = tarvel::SplitLines(after);
    EXPECT_EQ(after, fakes::CrLfLines(lines)) << "every line ends in CR LF";
    ASSERT_EQ(lines.size(), before.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      auto changed = format.changedLines.find(i + 1);
      if (changed == format.changedLines.end()) {
        EXPECT_EQ(lines[i], before[i]) << "line " << i + 1;
      } else {
        EXPECT_TRUE(CheckOf(changed->second)(lines[i]))
            << "line " << i + 1 << ": \"" << lines[i] << '"';
      }
    }
    // The files beside the drop file stay as they were (the DOOR.SYS
    // beside USERINFO.DAT).
    for (std::size_t i = 1; i < format.files.size(); ++i)
      EXPECT_EQ(folder.Read(format.files[i].name),
                fakes::SampleFileBytes(format.files[i]));
  }
  ScratchFolder folder;
  std::string original;
};

TEST_P(FormatRun, AllowedCallerGoesBackWithTheDropFileAsRead) {
  Configure(GetParam().sample->allowedLimit);
  folder.Write("NOWAY.TXT", "left from an earlier caller\r\n");
  Run();
  EXPECT_FALSE(folder.Exists("NOWAY.TXT"));
  ExpectWrittenBackAsRead();
}

TEST_P(FormatRun, CallerOverTheLimitIsDeniedWithCountersUnchanged) {
  Configure(GetParam().sample->deniedLimit);
  Run();
  EXPECT_EQ(folder.Read("NOWAY.TXT"),
            "JOHN DOE was DENIED access due to his Byte ratio by Zembrol!\r\n"
            "He will be Punished Severely!\r\n");
  ExpectWrittenBackAsRead();
}

INSTANTIATE_TEST_SUITE_P(Examples, FormatRun, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<FormatCase>& info) {
                           std::string name;
                           for (char c : info.param.sample->path)
                             if (std::isalnum(static_cast<unsigned char>(c)))
                               name += c;
                           return name;
                         });

// USERINFO.DAT's line 12 is the field the exemption entries are compared
// with, whatever its case.
TEST(UserInfoRun, Line12MatchingAnExemptionEntryLetsTheCallerGoOn) {
  const FormatSample& sample = *fakes::SampleOf(dropfiles::kUserInfoDat);
  const std::string partnerDoorSys = fakes::SampleFileBytes(sample.files[1]);
  std::vector<std::string> lines =
      tarvel::SplitLines(fakes::SampleDropFile(sample));
  ASSERT_EQ(lines.size(), 19u);
  lines[11] = "friend";
  ScratchFolder folder;
  folder.Write("USERINFO.DAT", fakes::CrLfLines(lines));
  folder.Write("DOOR.SYS", partnerDoorSys);
  folder.Write("ZEMBROL.CFG",
               "USERINFO.DAT\r\nZembrol Demo BBS\r\nJoe\r\nSysop\r\n"
               "0\r\nN\r\n1\r\nVIP\r\nFRIEND\r\nCOSYSOP\r\n");
  fakes::DoorRun run = RunDoor(folder.Path(), {"ZEMBROL.CFG"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(folder.Exists("NOWAY.TXT"));
  std::vector<std::string> after =
      tarvel::SplitLines(folder.Read("USERINFO.DAT"));
  ASSERT_EQ(after.size(), 19u);
  EXPECT_EQ(after[11], "friend");
  EXPECT_EQ(folder.Read("DOOR.SYS"), partnerDoorSys);
}

}  // namespace
