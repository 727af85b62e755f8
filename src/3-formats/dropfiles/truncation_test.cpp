// SPDX-License-Identifier: MIT
// Every truncation of each format's sample drop file, and a few files of
// garbage,
// through the selection as start-up runs it: the door reads the file or ends
// in a run-time error report, never a crash or a hang; a file it read can
// be written back.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "dropfiles/readers.h"
#include "fixtures.h"
#include "format_samples.h"
#include "registry/drop_files.h"
#include "session/end_door.h"
#include "test_door.h"

namespace dropfiles {
namespace {

using fakes::FormatSample;

// The error number a run ended in, 0 when the file was read.
int RunSelection(const FormatSample& format, const std::string& bytes) {
  fakes::TestDoor t;
  fakes::PutSample(t, format, bytes);
  int code = t.RunToEnd([&] { registry::SelectDropFile(t.door); });
  if (code == -1) {
    EXPECT_EQ(t.door.state.DropFileKind, format.kind);
    EXPECT_EQ(t.RunToEnd([&] { session::EndDoor(t.door, "N"); }), 0);
    EXPECT_FALSE(t.FileExists("TARVEL.ERR")) << t.ReadFile("TARVEL.ERR");
    return 0;
  }
  EXPECT_EQ(code, 0);
  if (!t.FileExists("TARVEL.ERR")) {
    EXPECT_TRUE(format.readerErrors.contains(0))
        << format.path << " ended without a report";
    EXPECT_EQ(t.ReadFile(format.path), bytes);
    return 0;
  }
  std::string log = t.ReadFile("TARVEL.ERR");
  const std::string mark = "Tarvelin: ERROR # ";
  EXPECT_EQ(log.rfind(mark, 0), 0u) << log;
  int number = std::atoi(log.c_str() + mark.size());
  EXPECT_TRUE(format.readerErrors.contains(number))
      << format.path << " ended in error " << number;
  EXPECT_EQ(t.ReadFile(format.path), bytes);  // nothing written back
  return number;
}

TEST(DropFileTruncation, EveryPrefixReadsOrEndsInAReport) {
  for (const FormatSample* format : fakes::RegistrySamples()) {
    std::string bytes = fakes::SampleDropFile(*format);
    ASSERT_FALSE(bytes.empty()) << format->path;
    for (std::size_t length = 0; length <= bytes.size(); ++length)
      RunSelection(*format, bytes.substr(0, length));
    EXPECT_EQ(RunSelection(*format, bytes), 0) << format->path;
  }
}

TEST(DropFileTruncation, WhereTheFormatsNeedALine) {
  // Without its port line CALLINFO.BBS and DORINFOx.DEF cannot be read;
  // GTUSER.BBS needs its line and the nine blanks in it.
  struct Case {
    const char* name;
    std::size_t keptLines;
    int error;
  } cases[] = {{"CALLINFO.BBS", 0, 5},  {"CALLINFO.BBS", 28, 5},
               {"CALLINFO.BBS", 29, 0}, {"DORINFO1.DEF", 3, 5},
               {"DORINFO1.DEF", 4, 0},  {"GTUSER.BBS", 0, 62},
               {"CHAIN.TXT", 0, 0},     {"SFDOORS.DAT", 0, 0},
               {"USERINFO.DAT", 0, 0},  {"TRIBBS.SYS", 0, 0}};
  for (const Case& c : cases) {
    const FormatSample& format = fakes::SampleAt(c.name);
    std::string bytes = fakes::SampleDropFile(format);
    std::size_t end = 0;
    for (std::size_t line = 0; line < c.keptLines; ++line)
      end = bytes.find("\r\n", end) + 2;
    EXPECT_EQ(RunSelection(format, bytes.substr(0, end)), c.error)
        << c.name << " with " << c.keptLines << " lines";
  }
  // The ninth blank counts once something follows it (the line is
  // stripped first).
  const FormatSample& gtUser = fakes::SampleAt("GTUSER.BBS");
  std::string line = fakes::SampleDropFile(gtUser);
  std::size_t ninthBlank = line.rfind(' ');
  EXPECT_EQ(RunSelection(gtUser, line.substr(0, ninthBlank + 1)), 5);
  EXPECT_EQ(RunSelection(gtUser, line.substr(0, ninthBlank + 2)), 0);
}

TEST(DropFileTruncation, GarbageReadsOrEndsInAReport) {
  std::mt19937 random(1993);
  std::vector<std::string> garbage;
  for (int file = 0; file < 8; ++file) {
    std::string bytes(64 + 97 * file, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    garbage.push_back(bytes);
  }
  garbage.push_back(std::string(4096, '\xff'));
  garbage.push_back(std::string(100000, 'A'));
  garbage.push_back(std::string(300, '\r'));
  garbage.push_back(std::string(300, ' ') + "\r\n");
  garbage.push_back(
      "\x1a"
      "COM1\r\n2400\r\n");
  garbage.push_back(std::string("\0\0\0\r\n\0\0\r\n", 9));
  std::string huge;
  for (int line = 0; line < 40; ++line) huge += "99999999999999999999 \r\n";
  garbage.push_back(huge);
  std::string words;
  for (int line = 0; line < 40; ++line) words += "COM1 A B C D E F G H I J\n";
  garbage.push_back(words);
  for (const FormatSample* format : fakes::RegistrySamples())
    for (const std::string& bytes : garbage) RunSelection(*format, bytes);
}

}  // namespace
}  // namespace dropfiles
