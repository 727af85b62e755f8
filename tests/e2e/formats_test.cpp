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

#include "fixtures.h"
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

struct FormatCase {
  const char* name;  // the example drop file, also its name in the folder
  // Configuration lines between the kit's four and the door's settings.
  const char* extraKitLines;
  // Ratio limits that let the example caller go on and that deny it.
  const char* allowedLimit;
  const char* deniedLimit;
  bool writtenBack;
  // Lines (numbered from 1) that the write-back changes.
  std::map<std::size_t, LineCheck> changedLines;
};

// Shown by name in test output, not as the struct's bytes.
void PrintTo(const FormatCase& format, std::ostream* out) {
  *out << format.name;
}

// The DOOR.SYS beside USERINFO.DAT, with the counters of the caller.
std::string PartnerDoorSys() {
  std::vector<std::string> lines(52, "");
  lines[0] = "COM0:";
  lines[1] = "38400";
  lines[3] = "1";
  lines[5] = "Y";
  lines[9] = "JOHN DOE";
  lines[14] = "50";
  lines[16] = "12/20/93";
  lines[18] = "45";
  lines[19] = "GR";
  lines[43] = "09:45";
  lines[47] = "1000";  // uploaded kilobytes
  lines[48] = "3000";  // downloaded kilobytes
  return fakes::CrLfLines(lines);
}

const FormatCase kCases[] = {
    // No counters in the file: the quotient is 1. Line 9 is the minutes
    // since the logon by the clock.
    {"CALLINFO.BBS",
     "",
     "1",
     "0",
     true,
     {{5, MinutesLeft()}, {9, WholeNumberFrom(0, 1439)}}},
    // 3000 / 1000 = 3; a quotient equal to the limit goes on.
    {"CHAIN.TXT", "", "3", "2", false, {}},
    // The BBS wrote "50"; lines 11 and 12 go back with a leading blank.
    {"DORINFO1.DEF",
     "",
     "1",
     "0",
     true,
     {{11, Exactly(" 50")}, {12, MinutesLeft(" ")}}},
    {"SFDOORS.DAT", "", "3", "2", true, {{7, MinutesLeft()}}},
    {"USERINFO.DAT", "", "3", "2", true, {{8, MinutesLeft()}}},
    {"GTUSER.BBS", "1\r\n1\r\n", "1", "0", false, {}},
    {"TRIBBS.SYS", "", "1", "0", true, {{7, MinutesLeft()}}},
};

class FormatRun : public ::testing::TestWithParam<FormatCase> {
 protected:
  void SetUp() override {
    const FormatCase& format = GetParam();
    original = fakes::ExampleFile(format.name);
    ASSERT_FALSE(original.empty()) << format.name;
    folder.Write(format.name, original);
    if (std::string(format.name) == "USERINFO.DAT")
      folder.Write("DOOR.SYS", PartnerDoorSys());
  }
  void Configure(const std::string& limit) {
    const FormatCase& format = GetParam();
    folder.Write("ZEMBROL.CFG",
                 std::string(format.name) +
                     "\r\nZembrol Demo BBS\r\nJoe\r\nSysop\r\n" +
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
    const FormatCase& format = GetParam();
    std::string after = folder.Read(format.name);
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
        EXPECT_TRUE(changed->second(lines[i]))
            << "line " << i + 1 << ": \"" << lines[i] << '"';
      }
    }
    if (std::string(format.name) == "USERINFO.DAT") {
      EXPECT_EQ(folder.Read("DOOR.SYS"), PartnerDoorSys());
    }
  }
  ScratchFolder folder;
  std::string original;
};

TEST_P(FormatRun, AllowedCallerGoesBackWithTheDropFileAsRead) {
  Configure(GetParam().allowedLimit);
  folder.Write("NOWAY.TXT", "left from an earlier caller\r\n");
  Run();
  EXPECT_FALSE(folder.Exists("NOWAY.TXT"));
  ExpectWrittenBackAsRead();
}

TEST_P(FormatRun, CallerOverTheLimitIsDeniedWithCountersUnchanged) {
  Configure(GetParam().deniedLimit);
  Run();
  EXPECT_EQ(folder.Read("NOWAY.TXT"),
            "JOHN DOE was DENIED access due to his Byte ratio by Zembrol!\r\n"
            "He will be Punished Severely!\r\n");
  ExpectWrittenBackAsRead();
}

INSTANTIATE_TEST_SUITE_P(Examples, FormatRun, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FormatCase>& info) {
                           std::string name;
                           for (char c : std::string(info.param.name))
                             if (std::isalnum(static_cast<unsigned char>(c)))
                               name += c;
                           return name;
                         });

// USERINFO.DAT's line 12 is the field the exemption entries are compared
// with, whatever its case.
TEST(UserInfoRun, Line12MatchingAnExemptionEntryLetsTheCallerGoOn) {
  std::vector<std::string> lines =
      tarvel::SplitLines(fakes::ExampleFile("USERINFO.DAT"));
  ASSERT_EQ(lines.size(), 19u);
  lines[11] = "friend";
  ScratchFolder folder;
  folder.Write("USERINFO.DAT", fakes::CrLfLines(lines));
  folder.Write("DOOR.SYS", PartnerDoorSys());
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
  EXPECT_EQ(folder.Read("DOOR.SYS"), PartnerDoorSys());
}

}  // namespace
