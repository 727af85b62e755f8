// SPDX-License-Identifier: MIT
// The built door on drop files shaped as real BBSes write them today
// (tests/fixtures/real-bbs): a remote caller on COM1, the link a pty on the
// door's standard input and output (TARVEL_COM1=stdio), as BBSes that fork
// their doors on a pty hand it over. Each fixture holds what the format's
// public descriptions say BBSes write, with the forms that once made the
// door refuse the caller or lose a line: LF line ends, "Never." for a first
// call's date, 32768 files a day, a bare port number, seconds where minutes
// belong, 19 lines of TRIBBS.SYS, dates after 2000 in PCBoard's files.
//
// The door decides (the caller goes on or is denied), and every line it did
// not change goes back as it came. The scratch folder has no ZEMBROL.ANS,
// so a denied caller gets "File not found!" and the run ends by itself.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "run_door.h"
#include "tarvel/line_file.h"

namespace {

using fakes::Caller;
using fakes::DoorLaunch;
using fakes::DoorProcess;
using fakes::kCursorRequest;
using fakes::PtyPair;
using fakes::ScratchFolder;

const std::string kCursorReply = "\x1b[24;80R";
constexpr int kDoorMs = 15000;

std::filesystem::path FixtureFolder(const std::string& name) {
  return fakes::SourceDir() / "tests" / "fixtures" / "real-bbs" / name;
}

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Copies every file of a fixture folder into `below` of the scratch folder.
void CopyFixture(const ScratchFolder& folder, const std::string& fixture,
                 const std::string& below = "") {
  for (const auto& entry :
       std::filesystem::directory_iterator(FixtureFolder(fixture)))
    folder.Write(below + entry.path().filename().string(),
                 FileBytes(entry.path()));
}

void Configure(const ScratchFolder& folder, const std::string& dropFile,
               const std::string& extraKitLines, const std::string& limit) {
  folder.Write("ZEMBROL.CFG", dropFile +
                                  "\r\nZembrol Test BBS\r\nJoe\r\nSysop\r\n" +
                                  extraKitLines + limit +
                                  "\r\nN\r\n1\r\nVIP\r\nFRIEND\r\nCOSYSOP\r\n");
}

// Runs the door for the caller on a pty: the caller's terminal answers the
// ANSI request and presses Enter at any prompt. Answers the exit code.
int RunRemoteCaller(const ScratchFolder& folder) {
  PtyPair pty;
  DoorLaunch launch;
  launch.arguments = {"ZEMBROL.CFG"};
  launch.environment = {{"TARVEL_COM1", "stdio"}};
  launch.stdinFd = pty.Slave();
  launch.stdoutFd = pty.Slave();
  DoorProcess door(folder.Path(), launch);
  if (!door.Started()) return -1;
  Caller caller(pty.Master(), false);
  EXPECT_TRUE(caller.WaitFor(kCursorRequest, kDoorMs)) << caller.Wire();
  caller.Type(kCursorReply);
  for (int prompt = 0; prompt < 5 && door.Running(); ++prompt)
    if (caller.WaitFor("Continue", 500)) caller.Type("\r");
  return door.Wait(kDoorMs);
}

// A line the door's write-back changes, and the test of its new text.
using LineCheck = std::function<bool(const std::string&)>;

// The minutes left now: the callers had 90, and a minute may pass.
LineCheck MinutesLeft(const std::string& prefix = "") {
  return [=](const std::string& text) {
    return text == prefix + "90" || text == prefix + "89";
  };
}

// The minutes since the logon, by the clock: a whole number of a day.
bool MinutesOfADay(const std::string& text) {
  return !text.empty() &&
         text.find_first_not_of("0123456789") == std::string::npos &&
         std::stoi(text) < 1440;
}

struct LineFileCase {
  const char* name;      // the fixture folder
  const char* dropFile;  // configuration line 1
  const char* extraKitLines;
  const char* limit;
  bool denied;
  bool writtenBack;
  std::map<std::size_t, LineCheck> changedLines;  // numbered from 1
};

void PrintTo(const LineFileCase& c, std::ostream* out) { *out << c.name; }

const LineFileCase kLineFiles[] = {
    // LF line ends, line 17 "Never.", line 46 32768; no counters: 1.
    {"door-sys", "DOOR.SYS", "", "0", true, true, {{19, MinutesLeft()}}},
    // LF, port "1", line 9 in seconds (goes back as the minutes used).
    {"callinfo-bbs",
     "CALLINFO.BBS",
     "",
     "1",
     false,
     true,
     {{5, MinutesLeft()}, {9, MinutesOfADay}}},
    // 19 lines.
    {"tribbs-sys", "TRIBBS.SYS", "", "0", true, true, {{7, MinutesLeft()}}},
    {"dorinfo-def",
     "DORINFO1.DEF",
     "",
     "1",
     false,
     true,
     {{12, MinutesLeft(" ")}}},
    {"sfdoors-dat", "SFDOORS.DAT", "", "0", true, true, {{7, MinutesLeft()}}},
    // 1200 / 300 = 4 from the DOOR.SYS beside it.
    {"userinfo-dat",
     "USERINFO.DAT",
     "",
     "5",
     false,
     true,
     {{8, MinutesLeft()}}},
    // 1200 / 300 = 4; CHAIN.TXT is never written back.
    {"chain-txt", "CHAIN.TXT", "", "3", true, false, {}},
    {"gtuser-bbs", "GTUSER.BBS", "1\r\n1\r\n", "1", false, false, {}},
};

class RealBbsLineFile : public ::testing::TestWithParam<LineFileCase> {};

TEST_P(RealBbsLineFile, DoorDecidesAndEveryUnchangedLineGoesBackAsItCame) {
  const LineFileCase& c = GetParam();
  ScratchFolder folder;
  CopyFixture(folder, c.name);
  if (std::string(c.dropFile) == "GTUSER.BBS") {
    // The BBS writes the logon time of the call that just began.
    std::string line = tarvel::SplitLines(folder.Read(c.dropFile))[0];
    std::time_t now = std::time(nullptr);
    char hhmm[6];
    std::strftime(hhmm, sizeof hhmm, "%H:%M", std::localtime(&now));
    folder.Write(c.dropFile, line.substr(0, line.size() - 5) + hhmm + "\r\n");
  }
  std::string before = folder.Read(c.dropFile);
  std::string partnerBefore = folder.Read("DOOR.SYS");
  Configure(folder, c.dropFile, c.extraKitLines, c.limit);

  EXPECT_EQ(RunRemoteCaller(folder), 0);
  EXPECT_FALSE(folder.Exists("TARVEL.ERR")) << folder.Read("TARVEL.ERR");
  EXPECT_EQ(folder.Exists("NOWAY.TXT"), c.denied);

  std::string after = folder.Read(c.dropFile);
  if (!c.writtenBack) {
    EXPECT_EQ(after, before);
    return;
  }
  // The lines end as the BBS ended them.
  std::string lineEnd = tarvel::LineEndOf(before);
  std::vector<std::string> lines = tarvel::SplitLines(after);
  std::string joined;
  for (const std::string& line : lines) joined += line + lineEnd;
  EXPECT_EQ(after, joined) << "every line ends as the BBS's did";
  std::vector<std::string> expected = tarvel::SplitLines(before);
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto changed = c.changedLines.find(i + 1);
    if (changed == c.changedLines.end()) {
      EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    } else {
      EXPECT_TRUE(changed->second(lines[i]))
          << "line " << i + 1 << ": \"" << lines[i] << '"';
    }
  }
  if (std::string(c.dropFile) == "USERINFO.DAT") {
    EXPECT_EQ(folder.Read("DOOR.SYS"), partnerBefore);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, RealBbsLineFile,
                         ::testing::ValuesIn(kLineFiles),
                         [](const ::testing::TestParamInfo<LineFileCase>& i) {
                           std::string name;
                           for (const char* c = i.param.name; *c; ++c)
                             if (*c != '-') name += *c;
                           return name;
                         });

// The PCBoard node of today: the caller's dates lie after 2000, and
// USERS.SYS holds PCBoard's day numbers of them (an expiration on 31 Dec
// 2025). Every byte the door does not convert goes back as read.
struct PcboardCase {
  const char* dropFile;
  const char* limit;
  bool denied;
};

void PrintTo(const PcboardCase& c, std::ostream* out) { *out << c.dropFile; }

class RealBbsPcboard : public ::testing::TestWithParam<PcboardCase> {};

TEST_P(RealBbsPcboard, DoorDecidesAndUnconvertedBytesGoBackAsRead) {
  const PcboardCase& c = GetParam();
  ScratchFolder folder;
  CopyFixture(folder, "pcboard", "PCBOARD/");
  const char* files[] = {"PCBOARD.SYS", "USERS.SYS", "PCBOARD.DAT", "USERS",
                         "CALLER1"};
  std::map<std::string, std::string> before;
  for (const char* name : files)
    before[name] = folder.Read(std::string("PCBOARD/") + name);
  Configure(folder, std::string("PCBOARD\\") + c.dropFile, "", c.limit);

  EXPECT_EQ(RunRemoteCaller(folder), 0);
  EXPECT_FALSE(folder.Exists("TARVEL.ERR")) << folder.Read("TARVEL.ERR");
  EXPECT_EQ(folder.Exists("NOWAY.TXT"), c.denied);

  std::map<std::string, std::string> after;
  for (const char* name : files)
    after[name] = folder.Read(std::string("PCBOARD/") + name);
  // PCBOARD.SYS: the run's minutes used (54) and left (109).
  ASSERT_EQ(after["PCBOARD.SYS"].size(), 128u);
  after["PCBOARD.SYS"].replace(54, 2, before["PCBOARD.SYS"].substr(54, 2));
  after["PCBOARD.SYS"].replace(109, 2, before["PCBOARD.SYS"].substr(109, 2));
  if (std::string(c.dropFile) == "USERS.SYS") {
    // Marked updated, with the time of the exit; the day numbers of the
    // last call (132) and of the expiration in 2025 (222) as PCBoard wrote
    // them.
    std::string& usersSys = after["USERS.SYS"];
    ASSERT_EQ(usersSys.size(), 258u);
    EXPECT_EQ(usersSys[39], 1);
    EXPECT_EQ(usersSys.substr(222, 2), std::string("\xc5\xb3"));  // 46021
    usersSys[39] = before["USERS.SYS"][39];
    usersSys.replace(134, 6, before["USERS.SYS"].substr(134, 6));
  }
  for (const char* name : files) EXPECT_EQ(after[name], before[name]) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RealBbsPcboard,
    ::testing::Values(PcboardCase{"PCBOARD.SYS", "0", true},
                      PcboardCase{"USERS.SYS", "1", false}),
    [](const ::testing::TestParamInfo<PcboardCase>& i) {
      std::string name;
      for (const char* c = i.param.dropFile; *c; ++c)
        if (*c != '.') name += *c;
      return name;
    });

}  // namespace
