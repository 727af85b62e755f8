// SPDX-License-Identifier: MIT
// The formats' registry against the formats' test data: every format has
// its data, the selection finds each format by its sample's path, the
// notice of a path that names none lists them all, and the next-call mark
// is the formats' own (the hang-up exit code's test is the exit's).
#include "registry/drop_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "door_files.h"
#include "dropfiles/readers.h"
#include "format_samples.h"
#include "tarvel/text.h"
#include "test_door.h"

namespace registry {
namespace {

using fakes::FormatSample;
using tarvel::TrimRight;

// A format of the registry without test data would run through none of the
// tests that hold for every format.
TEST(FormatRegistry, EveryFormatHasItsTestData) {
  for (const DropFileFormat& format : DropFileFormats()) {
    const FormatSample* sample = fakes::SampleOf(format.kind);
    if (sample == nullptr) {
      ADD_FAILURE() << format.name << " has no test data in tests/support";
      continue;
    }
    EXPECT_FALSE(fakes::SampleDropFile(*sample).empty()) << format.name;
    EXPECT_EQ(WritesBack(format), sample->writtenBack) << format.name;
    if (format.lines.table != nullptr) {
      EXPECT_EQ(format.lines.table().size(), sample->tableLines) << format.name;
    }
  }
  for (const FormatSample& sample : fakes::FormatSamples())
    EXPECT_NE(FormatOfKind(sample.kind), nullptr)
        << sample.path << " is data of no format";
}

std::string SourceFile(const std::filesystem::path& path) {
  std::ifstream in(fakes::SourceDir() / path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Every format has a fuzz target of its reader and write-back: a file of
// the formats' fuzz folder that hands the fuzzer's bytes to the format by
// its name.
TEST(FormatRegistry, EveryFormatHasAFuzzTarget) {
  std::string targets;
  const std::filesystem::path folder =
      fakes::SourceDir() / "src" / "3-formats" / "dropfiles" / "fuzz";
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().string().ends_with("_fuzz.cpp"))
      targets += SourceFile(entry.path());
  ASSERT_FALSE(targets.empty()) << folder;
  for (const DropFileFormat& format : DropFileFormats())
    EXPECT_NE(targets.find("FuzzDropFile(\"" + std::string(format.name) + "\""),
              std::string::npos)
        << format.name << " has no fuzz target in " << folder;
}

// The names of the manual page's DROP FILES section: the tag of each entry
// (the line after .TP), its font macro gone and its words joined, so that
// ".BI DORINFO x .DEF" is DORINFOx.DEF.
std::set<std::string> ManualPageDropFiles() {
  std::istringstream page(SourceFile("man/zembrol.1"));
  std::set<std::string> names;
  std::string line;
  bool inSection = false, tag = false;
  while (std::getline(page, line)) {
    if (line.starts_with(".SH")) inSection = line == ".SH DROP FILES";
    if (!inSection) continue;
    if (tag) {
      std::string name;
      std::istringstream words(line.substr(line.find(' ') + 1));
      for (std::string word; words >> word;) name += word;
      names.insert(name);
    }
    tag = line == ".TP";
  }
  return names;
}

TEST(FormatRegistry, EveryFormatHasItsEntryInTheManualPage) {
  std::set<std::string> names = ManualPageDropFiles();
  ASSERT_FALSE(names.empty()) << "no DROP FILES section in man/zembrol.1";
  for (const DropFileFormat& format : DropFileFormats())
    EXPECT_EQ(names.count(format.name), 1u)
        << format.name << " has no entry in the DROP FILES of man/zembrol.1";
}

TEST(FormatRegistry, EachSampleSelectsItsFormat) {
  for (const FormatSample* sample : fakes::RegistrySamples()) {
    fakes::TestDoor t;
    fakes::PutSample(t, *sample, fakes::SampleDropFile(*sample));
    EXPECT_EQ(t.RunToEnd([&] { SelectDropFile(t.door); }), -1)
        << sample->path << ": " << t.ReadFile("TARVEL.ERR");
    EXPECT_EQ(t.door.state.DropFileKind, sample->kind) << sample->path;
  }
}

TEST(FormatRegistry, NoticeOfAPathOfNoFormatListsThemAll) {
  fakes::TestDoor t;
  t.door.state.DropFilePath = "DOOR.TXT";
  EXPECT_EQ(t.RunToEnd([&] { SelectDropFile(t.door); }), 0);
  EXPECT_EQ(tarvel::TrimRight(t.ScreenRow(2)),
            "Configuration error!  You must specify the path to one of the "
            "following:");
  EXPECT_EQ(tarvel::TrimRight(t.ScreenRow(3)),
            "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,");
  EXPECT_EQ(tarvel::TrimRight(t.ScreenRow(4)),
            "DORINFOx.DEF, SFDOORS.DAT, CHAIN.TXT, GTUSER.BBS or TRIBBS.SYS");
  std::string notice = t.ScreenText();
  for (const DropFileFormat& format : DropFileFormats())
    EXPECT_NE(notice.find(format.name), std::string::npos) << format.name;
}

TEST(FormatRegistry, NextCallMarkIsTheFormatsOwn) {
  for (const FormatSample* sample : fakes::RegistrySamples())
    EXPECT_EQ(CarriesNextCallMark(sample->kind), sample->nextCallMark)
        << sample->path;
  EXPECT_FALSE(CarriesNextCallMark(dropfiles::kNoDropFile));
}

}  // namespace
}  // namespace registry
