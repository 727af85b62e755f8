// SPDX-License-Identifier: MIT
// What every line-file format keeps of the file the BBS wrote: numbers that
// do not fit their fields, lines after the format's last, the BBS's line
// ends and blanks. Each case reads a format's example file with one change
// through the drop-file selection and writes it back through its writer.
#include "dropfiles/line_table.h"

#include <gtest/gtest.h>

#include <functional>

#include "dropfiles/readers.h"
#include "fixtures.h"
#include "format_samples.h"
#include "registry/drop_files.h"
#include "tarvel/line_file.h"
#include "tarvel/text.h"
#include "test_door.h"

namespace dropfiles {

using tarvel::SplitLines;
using tarvel::Trim;

namespace {

using tarvel::DoorState;

using fakes::FormatSample;

bool IsLineFormat(const registry::DropFileFormat& format) {
  return format.lines.table != nullptr;
}

// A door that read `bytes` as the drop file `name` through the selection,
// as start-up does, with the minutes left as they were at the start (no
// time has passed).
class ReadDropFile {
 public:
  ReadDropFile(const std::string& name, const std::string& bytes)
      : format_(fakes::SampleAt(name)) {
    fakes::PutSample(t, format_, bytes);
    ended = t.RunToEnd([&] { registry::SelectDropFile(t.door); });
    t.door.state.MinutesLeft = t.door.state.TimeLeftMinutes;
  }
  std::string WrittenBack() {
    registry::WriteDropFileBack(t.door);
    return t.ReadFile(format_.path);
  }
  fakes::TestDoor t;
  int ended = 0;  // -1 when the reader returned

 private:
  const FormatSample& format_;
};

std::vector<std::string> ExampleLines(const std::string& name) {
  return SplitLines(fakes::SampleDropFile(fakes::SampleAt(name)));
}

// A number too large (or too small) for its field: the run goes on with the
// nearest value the field holds, and the line goes back as the BBS wrote it.
TEST(KeptAsRead, NumbersOutOfRangeAreHeldAndGoBackAsWritten) {
  struct Case {
    const char* file;
    std::size_t line;
    const char* text;
    std::function<std::int64_t(const DoorState&)> field;
    std::int64_t held;
  } cases[] = {
      // Carried through: only read and written back.
      {"DOOR.SYS", 46, "32768",
       [](const DoorState& s) { return s.MaxDailyFiles; }, 32767},
      {"DOOR.SYS", 41, "-40000",
       [](const DoorState& s) { return s.DefaultColour; }, -32768},
      {"DOOR.SYS", 52, "99999",
       [](const DoorState& s) { return s.MessagesLeft; }, 32767},
      {"CALLINFO.BBS", 16, "9999999999",
       [](const DoorState& s) { return s.CallInfoLine16; }, 2147483647},
      {"SFDOORS.DAT", 8, "3000000000",
       [](const DoorState& s) { return s.SfDoorsLine8; }, 2147483647},
      {"SFDOORS.DAT", 14, "40000",
       [](const DoorState& s) { return s.TimeAllowedMinutes; }, 32767},
      {"SFDOORS.DAT", 16, "99999999",
       [](const DoorState& s) { return s.SfDoorsLine16; }, 2147483647},
      {"USERINFO.DAT", 11, "40000",
       [](const DoorState& s) { return s.UserInfoLine11; }, 32767},
      {"USERINFO.DAT", 17, "-3000000000",
       [](const DoorState& s) { return s.UserInfoLine17; }, -2147483647 - 1},
      // Computed with or shown: held for the run.
      {"DOOR.SYS", 4, "99999", [](const DoorState& s) { return s.NodeNumber; },
       32767},
      {"DOOR.SYS", 15, "3000000000",
       [](const DoorState& s) { return s.SecurityLevel; }, 2147483647},
      {"DOOR.SYS", 49, "2147483648",
       [](const DoorState& s) { return s.DownloadKBytes; }, 2147483647},
      {"CALLINFO.BBS", 9, "36000",  // seconds, written as minutes
       [](const DoorState& s) { return s.MinutesUsed; }, 32767},
      {"CALLINFO.BBS", 35, "70000",
       [](const DoorState& s) { return s.NodeNumber; }, 32767},
      {"DORINFO1.DEF", 11, "3000000000",
       [](const DoorState& s) { return s.SecurityLevel; }, 2147483647},
      {"TRIBBS.SYS", 1, "99999",
       [](const DoorState& s) { return s.UserRecordNumber; }, 32767},
      {"TRIBBS.SYS", 11, "99999",
       [](const DoorState& s) { return s.NodeNumber; }, 32767},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = ExampleLines(c.file);
    lines.resize(std::max(lines.size(), c.line));
    lines[c.line - 1] = c.text;
    ReadDropFile run(c.file, fakes::CrLfLines(lines));
    std::string what =
        std::string(c.file) + " line " + std::to_string(c.line) + " " + c.text;
    ASSERT_EQ(run.ended, -1) << what << ": " << run.t.ReadFile("TARVEL.ERR");
    EXPECT_EQ(c.field(run.t.door.state), c.held) << what;
    std::vector<std::string> back = SplitLines(run.WrittenBack());
    ASSERT_GE(back.size(), c.line) << what;
    EXPECT_EQ(back[c.line - 1], c.text) << what;
  }
}

// A held value the run does change goes back in the door's own form, and so
// does a value the run changed; an unchanged one keeps the BBS's digits.
TEST(KeptAsRead, ChangedNumbersGoBackAsTheirDigits) {
  struct Case {
    const char* file;
    std::size_t line;  // the security level's line
    const char* raised;
  } cases[] = {{"DOOR.SYS", 15, "51"},
               {"CALLINFO.BBS", 4, "51"},
               {"SFDOORS.DAT", 11, "51"},
               {"TRIBBS.SYS", 4, "51"},
               {"DORINFO1.DEF", 11, " 51"}};
  for (const Case& c : cases) {
    std::vector<std::string> lines = ExampleLines(c.file);
    lines[c.line - 1] = "0050";
    {
      ReadDropFile run(c.file, fakes::CrLfLines(lines));
      ASSERT_EQ(run.ended, -1) << c.file;
      EXPECT_EQ(run.t.door.state.SecurityLevel, 50) << c.file;
      std::vector<std::string> back = SplitLines(run.WrittenBack());
      // DORINFO.DEF writes every level with its leading blank.
      EXPECT_EQ(back[c.line - 1],
                std::string(c.file) == "DORINFO1.DEF" ? " 50" : "0050")
          << c.file;
    }
    ReadDropFile run(c.file, fakes::CrLfLines(lines));
    run.t.door.state.SecurityLevel += 1;  // the sysop's up arrow
    EXPECT_EQ(SplitLines(run.WrittenBack())[c.line - 1], c.raised) << c.file;
  }
}

// Lines after the format's last one (some BBSes write more than the format
// has, a door kit reads up to 20 TRIBBS.SYS lines) follow the format's lines
// as they came, even when the format's optional lines are empty.
TEST(KeptAsRead, LinesAfterTheLastOneFollowAsRead) {
  for (const FormatSample* format : fakes::RegistrySamples(IsLineFormat)) {
    const std::string& name = format->path;
    std::vector<std::string> lines = ExampleLines(name);
    lines.resize(format->tableLines);
    lines.push_back("19 or later");
    lines.push_back("  and one more  ");
    ReadDropFile run(name, fakes::CrLfLines(lines));
    ASSERT_EQ(run.ended, -1) << name;
    std::vector<std::string> back = SplitLines(run.WrittenBack());
    ASSERT_EQ(back.size(), format->tableLines + 2) << name;
    EXPECT_EQ(back[format->tableLines], "19 or later") << name;
    EXPECT_EQ(back[format->tableLines + 1], "  and one more  ") << name;
  }
}

// The write-back ends its lines as the BBS did (a Linux BBS writes LF
// alone), and a line the door did not change keeps its blanks.
TEST(KeptAsRead, LineEndsAndBlanksAsTheBbsWroteThem) {
  struct Case {
    const char* file;
    std::size_t line;  // a text line the door only carries
    std::string DoorState::*field;
  } cases[] = {{"DOOR.SYS", 11, &DoorState::UserCity},
               {"CALLINFO.BBS", 3, &DoorState::UserCity},
               {"DORINFO1.DEF", 9, &DoorState::UserCity},
               {"SFDOORS.DAT", 32, &DoorState::UserCity},
               {"USERINFO.DAT", 3, &DoorState::CallInfoLine27},
               {"TRIBBS.SYS", 9, &DoorState::UserCity}};
  const std::string padded = "  SPRINGFIELD, IL   ";
  for (std::string lineEnd : {"\n", "\r", "\r\n"}) {
    for (const Case& c : cases) {
      std::vector<std::string> lines = ExampleLines(c.file);
      lines[c.line - 1] = padded;
      std::string bytes;
      for (const std::string& line : lines) bytes += line + lineEnd;
      ReadDropFile run(c.file, bytes);
      ASSERT_EQ(run.ended, -1) << c.file;
      // TRIBBS.SYS takes its lines as they stand; the others strip them.
      EXPECT_EQ(run.t.door.state.*c.field,
                std::string(c.file) == "TRIBBS.SYS" ? padded : Trim(padded))
          << c.file;
      std::string back = run.WrittenBack();
      std::vector<std::string> backLines = SplitLines(back);
      std::string joined;
      for (const std::string& line : backLines) joined += line + lineEnd;
      EXPECT_EQ(back, joined) << c.file << ": every line ends as read";
      ASSERT_GE(backLines.size(), c.line) << c.file;
      EXPECT_EQ(backLines[c.line - 1], padded) << c.file;
    }
  }
}

// A file that mixes its line ends (one public sample writes CR LF and LF
// alone): each line goes back with its own, and a line the write-back adds
// ends as the first line does.
TEST(KeptAsRead, EachLineKeepsItsOwnLineEnd) {
  const std::vector<std::string> pattern = {"\n", "\r\n", "\r\n", "\r"};
  for (const FormatSample* format : fakes::RegistrySamples(IsLineFormat)) {
    const std::string& name = format->path;
    std::vector<std::string> lines = ExampleLines(name);
    std::string bytes;
    for (std::size_t i = 0; i < lines.size(); ++i)
      bytes += lines[i] + pattern[i % pattern.size()];
    ReadDropFile run(name, bytes);
    ASSERT_EQ(run.ended, -1) << name;
    std::string back = run.WrittenBack();
    std::vector<std::string> ends = tarvel::LineEndsOf(back);
    ASSERT_GE(ends.size(), lines.size()) << name;
    for (std::size_t i = 0; i < ends.size(); ++i)
      EXPECT_EQ(ends[i], i < lines.size() ? pattern[i % pattern.size()] : "\n")
          << name << " line " << i + 1;
  }
}

}  // namespace
}  // namespace dropfiles
