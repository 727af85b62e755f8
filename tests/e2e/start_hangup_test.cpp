// SPDX-License-Identifier: MIT
// Hang-ups in the first moments of the built door: a BBS whose caller's
// pty closes as the door starts, or that sends SIGHUP at once. The door's
// hang-up handling is its very first step, so only a signal that comes
// while the system is still executing the program can kill it; every other
// one ends the door in order. Whatever happens, the drop file is either as
// the BBS wrote it or the door's whole write-back, never anything between.
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "run_door.h"
#include "tarvel/line_file.h"

namespace {

using fakes::DoorLaunch;
using fakes::DoorProcess;
using fakes::PtyPair;
using fakes::ScratchFolder;

constexpr int kRuns = 60;
// The most doors of the sixty that a hang-up may kill: those it reaches
// while the system is still executing the program.
constexpr int kMostKilled = 2;
// The hang-ups come at moments this far apart after the exec.
constexpr auto kSpacing = std::chrono::microseconds(1000);

// The program entry point in a process's auxiliary vector (0 when it
// cannot be read): it becomes the door's once the system has loaded the
// door into the process.
unsigned long EntryOf(const std::string& auxv) {
  std::FILE* file = std::fopen(auxv.c_str(), "rb");
  if (file == nullptr) return 0;
  unsigned long pair[2];
  unsigned long entry = 0;
  while (std::fread(pair, sizeof pair, 1, file) == 1 && pair[0] != AT_NULL)
    if (pair[0] == AT_ENTRY) entry = pair[1];
  std::fclose(file);
  return entry;
}

// Waits until the system has loaded the door into the process.
void AwaitExec(pid_t pid) {
  unsigned long test = EntryOf("/proc/self/auxv");
  std::string auxv = "/proc/" + std::to_string(pid) + "/auxv";
  for (int look = 0; look < 100000; ++look) {
    unsigned long entry = EntryOf(auxv);
    if (entry != 0 && entry != test) return;
  }
}

TEST(StartHangUp, SixtyHangUpsAtTheStartKillAlmostNoDoorAndDamageNoFile) {
  ScratchFolder folder;
  const std::string dropFile =
      fakes::DoorSysFor("COM1:", "JANE CALLER", 10, 50);
  folder.Write("ZEMBROL.CFG", fakes::DoorConfig("DOOR.SYS", "0"));
  folder.Write("ZEMBROL.ANS", "You download too much.\r\n");
  int killed = 0;
  for (int run = 0; run < kRuns; ++run) {
    folder.Write("DOOR.SYS", dropFile);
    PtyPair pty;
    DoorLaunch launch;
    launch.arguments = {"ZEMBROL.CFG", "/FD"};
    launch.controllingTerminal = pty.SlaveName();
    DoorProcess door(folder.Path(), launch);
    ASSERT_TRUE(door.Started());
    AwaitExec(door.Pid());
    std::this_thread::sleep_for(run * kSpacing);
    // Half by the BBS's signal, half by the pty's own hang-up.
    if (run % 2 == 0)
      door.Signal(SIGHUP);
    else
      pty.CloseMaster();
    int exitCode = door.Wait(10000);
    if (door.Killed()) {
      ++killed;
    } else {
      EXPECT_EQ(exitCode, 0) << "run " << run;
    }
    std::string back = folder.Read("DOOR.SYS");
    if (back != dropFile) {
      std::vector<std::string> lines = tarvel::SplitLines(back);
      ASSERT_EQ(lines.size(), 52u) << "run " << run;
      EXPECT_EQ(lines[9], "JANE CALLER") << "run " << run;
      EXPECT_EQ(lines[47], "10") << "run " << run;
      EXPECT_EQ(lines[48], "50") << "run " << run;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
      EXPECT_EQ(entry.path().filename().string().find(".tmp"),
                std::string::npos)
          << "run " << run << " left " << entry.path();
  }
  std::printf("%d of %d doors killed by a hang-up at the start\n", killed,
              kRuns);
  // Under the sanitizers the dynamic loader alone takes milliseconds before
  // any of the program runs: no program can catch a signal then.
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LE(killed, kMostKilled);
#endif
}

}  // namespace
