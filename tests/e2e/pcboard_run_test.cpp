// SPDX-License-Identifier: MIT
// The built door on the example PCBoard node (example/pcboard), started by
// PCBoard with PCBOARD.SYS or with USERS.SYS as the drop file. The example
// caller is made a local logon here, so no link is needed; the ratio limit
// lets the caller go on, so the run ends by itself. What comes back is every
// byte as it was read, except the bytes the door converts.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "run_door.h"

namespace {

using fakes::RunDoor;
using fakes::ScratchFolder;

int Int16At(const std::string& bytes, std::size_t offset) {
  return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[offset]) |
                                   static_cast<std::uint8_t>(bytes[offset + 1])
                                       << 8);
}

// The minutes since the example caller's logon at 09:42, by the wall clock.
int MinutesSinceLogon() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return (local.tm_hour * 60 + local.tm_min - (9 * 60 + 42) + 1440) % 1440;
}

class PcboardRun : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    folder.CopyExample();
    std::string pcbSys = folder.Read("pcboard/PCBOARD.SYS");
    ASSERT_EQ(pcbSys.size(), 128u);
    pcbSys.replace(18, 5, "LOCAL");
    folder.Write("pcboard/PCBOARD.SYS", pcbSys);
    for (const char* name : kFiles) before.push_back(Read(name));
    folder.Write("PCB.CFG", std::string("PCBOARD\\") + GetParam() +
                                "\r\nZembrol Demo BBS\r\nJoe\r\nSysop\r\n"
                                "1\r\nN\r\n1\r\nVIP\r\nFRIEND\r\nCOSYSOP\r\n");
  }
  std::string Read(const std::string& name) const {
    return folder.Read("pcboard/" + name);
  }
  static constexpr const char* kFiles[] = {"PCBOARD.SYS", "USERS.SYS",
                                           "PCBOARD.DAT", "USERS", "CALLER1"};
  ScratchFolder folder;
  std::vector<std::string> before;
};

TEST_P(PcboardRun, CallerGoesBackWithEveryUnconvertedByteAsRead) {
  int usedBefore = MinutesSinceLogon();
  fakes::DoorRun run = RunDoor(folder.Path(), {"PCB.CFG"});
  int usedAfter = MinutesSinceLogon();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(folder.Exists("TARVEL.ERR")) << folder.Read("TARVEL.ERR");
  EXPECT_FALSE(folder.Exists("NOWAY.TXT"));

  // PCBOARD.SYS: the minutes used (54) and left (109) are the run's own.
  std::string pcbSys = Read("PCBOARD.SYS");
  ASSERT_EQ(pcbSys.size(), 128u);
  int used = Int16At(pcbSys, 54);
  EXPECT_TRUE(used == usedBefore || used == usedAfter) << used;
  EXPECT_GE(Int16At(pcbSys, 109), 40);
  EXPECT_LE(Int16At(pcbSys, 109), 42);
  pcbSys.replace(54, 2, before[0].substr(54, 2));
  pcbSys.replace(109, 2, before[0].substr(109, 2));
  EXPECT_EQ(pcbSys, before[0]);

  // USERS.SYS: written only in its own run; then marked updated, with the
  // time of the exit.
  std::string usersSys = Read("USERS.SYS");
  ASSERT_EQ(usersSys.size(), 258u);
  if (std::string(GetParam()) == "USERS.SYS") {
    EXPECT_EQ(usersSys[39], 1);
    EXPECT_EQ(usersSys[136], ':');
    EXPECT_EQ(usersSys[139], ' ');
    usersSys[39] = before[1][39];
    usersSys.replace(134, 6, before[1].substr(134, 6));
  }
  EXPECT_EQ(usersSys, before[1]);

  EXPECT_EQ(Read("PCBOARD.DAT"), before[2]);
  EXPECT_EQ(Read("USERS"), before[3]);
  EXPECT_EQ(Read("CALLER1"), before[4]);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PcboardRun,
                         ::testing::Values("PCBOARD.SYS", "USERS.SYS"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name;
                           for (const char* c = info.param; *c; ++c)
                             if (*c != '.') name += *c;
                           return name;
                         });

}  // namespace
