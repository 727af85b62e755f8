// SPDX-License-Identifier: MIT
// The door is safe whatever the launch: a caller never gets the sysop's
// terminal (a pty BBS that forgot /FD), files that are not regular files
// neither hang the door nor get read, and a SIGTERM from the first instant
// ends the run in order, in a remote run and in a local one whose sysop's
// terminal is painted through ncurses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "run_door.h"
#include "tarvel/line_file.h"

namespace {

using fakes::Caller;
using fakes::DoorLaunch;
using fakes::DoorProcess;
using fakes::kCursorRequest;
using fakes::PtyPair;
using fakes::ScratchFolder;

const std::string kCursorReply = "\x1b[12;40R";
constexpr int kDoorMs = 15000;

std::string Config(const std::string& dropFile) {
  // A limit of 0: every caller is denied and sees the screen.
  return dropFile +
         "\r\nSafe BBS\r\nJoe\r\nSysop\r\n0\r\nN\r\n1\r\nVIP\r\nFRIEND\r\n"
         "COSYSOP\r\n";
}

ino_t Inode(const std::filesystem::path& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info.st_ino;
}

// Everything that reaches a terminal's far side within `ms`.
std::string Drain(int fd, int ms) {
  Caller reader(fd, false);
  reader.ReadFor(ms);
  return reader.Wire();
}

// A BBS that runs doors on a pty, started without /FD and without
// TARVEL_COM1=stdio though its DOOR.SYS names COM1: the door's controlling
// terminal and standard input and output are the caller's pty. Here the
// link is on a second pty, so the door runs; the keys typed on the first
// are the caller's own, and none of them may reach the sysop's shell.
TEST(CallersTerminal, NeverBecomesTheSysopsTerminal) {
  ScratchFolder folder;
  PtyPair callersPty, link;
  // The BBS's pty passes the caller's keys on as they are, without echo.
  termios raw = callersPty.SlaveSettings();
  ::cfmakeraw(&raw);
  ASSERT_EQ(::tcsetattr(callersPty.Slave(), TCSANOW, &raw), 0);
  folder.Write("DOOR.SYS", fakes::DoorSysFor("COM1:", "JANE CALLER", 10, 50));
  folder.Write("ZEMBROL.CFG", Config("DOOR.SYS"));
  folder.Write("ZEMBROL.ANS", "Denied\r\n");
  std::filesystem::path shellMark = folder.Path() / "SHELL-RAN";
  folder.Write("shell.sh", "#!/bin/sh\ntouch '" + shellMark.string() + "'\n");
  ::chmod((folder.Path() / "shell.sh").c_str(), 0755);
  DoorLaunch launch;
  launch.arguments = {"ZEMBROL.CFG"};
  launch.environment = {{"TARVEL_COM1", link.SlaveName()},
                        {"TERM", "xterm"},
                        {"SHELL", (folder.Path() / "shell.sh").string()}};
  launch.consoleUnset = true;
  launch.controllingTerminal = callersPty.SlaveName();
  DoorProcess door(folder.Path(), launch);
  ASSERT_TRUE(door.Started());
  Caller caller(link.Master(), false);
  ASSERT_TRUE(caller.WaitFor(kCursorRequest, kDoorMs));
  caller.Type(kCursorReply);
  ASSERT_TRUE(caller.WaitFor("to Continue", kDoorMs)) << caller.Data();
  // F5 (the sysop's shell) and Home (the help page), as xterm sends them.
  std::string typed = "\x1b[15~\x1bOH\x1b[H";
  ASSERT_EQ(::write(callersPty.Master(), typed.data(), typed.size()),
            static_cast<ssize_t>(typed.size()));
  std::string seen = Drain(callersPty.Master(), 1000);
  EXPECT_FALSE(std::filesystem::exists(shellMark)) << "a shell was started";
  // Nothing of the sysop's screen: no status line, no help page, nothing.
  EXPECT_EQ(seen, "");
  EXPECT_EQ(seen.find("JANE CALLER"), std::string::npos);
  caller.Type("\r");
  EXPECT_EQ(door.Wait(kDoorMs), 0);
  EXPECT_FALSE(std::filesystem::exists(shellMark));
}

// Files that are not regular files, where the door opens one.
struct OddFile {
  const char* what;
  const char* name;    // the file made a FIFO without a writer
  const char* logged;  // the start of the TARVEL.ERR line
};

void PrintTo(const OddFile& file, std::ostream* out) { *out << file.what; }

class NotARegularFile : public ::testing::TestWithParam<OddFile> {};

// A FIFO without a writer once blocked the door in open() for ever, before
// any signal handling; now it is the file error of the open, reported as
// usual, with the drop file untouched.
TEST_P(NotARegularFile, IsTheFileErrorAndNothingWaits) {
  ScratchFolder folder;
  folder.Write("DOOR.SYS", fakes::DoorSysFor("COM1:", "JANE CALLER", 10, 50));
  folder.Write("ZEMBROL.CFG", Config("DOOR.SYS"));
  std::filesystem::path odd = folder.Path() / GetParam().name;
  std::filesystem::remove(odd);
  ASSERT_EQ(::mkfifo(odd.c_str(), 0600), 0);
  ino_t dropFileBefore = Inode(folder.Path() / "DOOR.SYS");
  fakes::DoorRun run = fakes::RunDoor(folder.Path(), {"ZEMBROL.CFG"}, {}, 20);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(folder.Read("TARVEL.ERR").rfind(GetParam().logged, 0), 0u)
      << folder.Read("TARVEL.ERR");
  EXPECT_EQ(Inode(folder.Path() / "DOOR.SYS"), dropFileBefore);
  EXPECT_TRUE(std::filesystem::is_fifo(odd));
}

INSTANTIATE_TEST_SUITE_P(
    Files, NotARegularFile,
    ::testing::Values(OddFile{"ConfigurationFile", "ZEMBROL.CFG",
                              "Tarvelin: ERROR #  75  in Line 8 "},
                      OddFile{"DropFile", "DOOR.SYS",
                              "Tarvelin: ERROR #  53  in Line 30 "}),
    [](const auto& info) { return std::string(info.param.what); });

// A screen file that is a FIFO is no screen file: the caller is told "File
// not found!" and the door goes on to its end.
TEST(NotARegularScreenFile, IsNotFoundAndTheDoorEndsInOrder) {
  ScratchFolder folder;
  PtyPair pty;
  folder.Write("DOOR.SYS", fakes::DoorSysFor("COM1:", "JANE CALLER", 10, 50));
  folder.Write("ZEMBROL.CFG", Config("DOOR.SYS"));
  ASSERT_EQ(::mkfifo((folder.Path() / "ZEMBROL.ANS").c_str(), 0600), 0);
  ino_t dropFileBefore = Inode(folder.Path() / "DOOR.SYS");
  DoorLaunch launch;
  launch.arguments = {"ZEMBROL.CFG", "/FD"};
  launch.stdinFd = pty.Slave();
  launch.stdoutFd = pty.Slave();
  DoorProcess door(folder.Path(), launch);
  ASSERT_TRUE(door.Started());
  Caller caller(pty.Master(), false);
  ASSERT_TRUE(caller.WaitFor(kCursorRequest, kDoorMs));
  caller.Type(kCursorReply);
  ASSERT_TRUE(caller.WaitFor("File not found!", kDoorMs)) << caller.Data();
  EXPECT_EQ(door.Wait(kDoorMs), 0);
  EXPECT_NE(Inode(folder.Path() / "DOOR.SYS"), dropFileBefore)
      << "the drop file was not written back";
  EXPECT_FALSE(folder.Exists("TARVEL.ERR")) << folder.Read("TARVEL.ERR");
}

// The drop file after a run that a SIGTERM ended: as the BBS wrote it, or
// whole as the door writes it back (52 lines, the caller's name in place).
void ExpectDropFileWhole(const ScratchFolder& folder,
                         const std::string& original, int run) {
  std::string now = folder.Read("DOOR.SYS");
  if (now == original) return;
  std::vector<std::string> lines = tarvel::SplitLines(now);
  ASSERT_EQ(lines.size(), 52u) << "run " << run;
  EXPECT_EQ(lines[9], "JANE CALLER") << "run " << run;
}

// Whether the process catches SIGTERM: its bit in /proc's SigCgt mask.
bool CatchesSigterm(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("SigCgt:"))
      return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1) & 1) !=
             0;
  return false;
}

// Waits (without sleeping) until the door catches SIGTERM: the first thing
// its main does, once the program has been loaded.
bool WaitUntilItCatchesSigterm(DoorProcess& door) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < until)
    if (CatchesSigterm(door.Pid())) return true;
  return false;
}

// SIGTERM at random moments of the door's first milliseconds from main's
// first step on (reading the configuration and the drop file, choosing the
// terminals, opening the link): every run ends with exit code 0, never by
// the signal, its drop file whole and its terminal as it was.
TEST(EarlySigterm, EndsEveryRunInOrder) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> delayUs(0, 3000);
  for (int run = 0; run < 40; ++run) {
    ScratchFolder folder;
    PtyPair pty;
    std::string dropFile = fakes::DoorSysFor("COM1:", "JANE CALLER", 10, 50);
    folder.Write("DOOR.SYS", dropFile);
    folder.Write("ZEMBROL.CFG", Config("DOOR.SYS"));
    folder.Write("ZEMBROL.ANS", "Denied\r\n");
    termios before = pty.SlaveSettings();
    DoorLaunch launch;
    launch.arguments = {"ZEMBROL.CFG", "/FD"};
    launch.stdinFd = pty.Slave();
    launch.stdoutFd = pty.Slave();
    int delay = delayUs(random);
    DoorProcess door(folder.Path(), launch);
    ASSERT_TRUE(door.Started());
    ASSERT_TRUE(WaitUntilItCatchesSigterm(door)) << "run " << run;
    auto from = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - from <
           std::chrono::microseconds(delay)) {
    }
    ::kill(door.Pid(), SIGTERM);
    std::string drained = Drain(pty.Master(), 50);
    EXPECT_EQ(door.Wait(kDoorMs), 0) << "run " << run << ", " << delay << " us";
    ExpectDropFileWhole(folder, dropFile, run);
    EXPECT_TRUE(fakes::SameTerminalSettings(pty.SlaveSettings(), before))
        << "run " << run;
  }
}

// A BBS that starts its doors with the signals blocked: a SIGTERM sent
// before the door even runs is held until the door's handling takes it, at
// main's first step, in a remote run and in a local one alike.
TEST(EarlySigterm, SignalHeldFromBeforeTheStartIsTaken) {
  for (bool local : {false, true}) {
    ScratchFolder folder;
    PtyPair pty;
    std::string dropFile = fakes::DoorSysFor("COM1:", "JANE CALLER", 10, 50);
    folder.Write("DOOR.SYS", dropFile);
    folder.Write("ZEMBROL.CFG", Config("DOOR.SYS"));
    folder.Write("ZEMBROL.ANS", "Denied\r\n");
    DoorLaunch launch;
    launch.arguments = {"ZEMBROL.CFG", local ? "LOCAL" : "/FD"};
    launch.stdinFd = pty.Slave();
    launch.stdoutFd = pty.Slave();
    launch.blockedSignals = {SIGTERM, SIGHUP};
    DoorProcess door(folder.Path(), launch);
    ASSERT_TRUE(door.Started());
    ::kill(door.Pid(), SIGTERM);
    std::string drained = Drain(pty.Master(), 50);
    EXPECT_EQ(door.Wait(kDoorMs), 0) << (local ? "local" : "remote");
    ExpectDropFileWhole(folder, dropFile, 0);
  }
}

// A local run on the sysop's terminal, painted through ncurses: a SIGTERM
// at the prompt ends it with exit code 0 and the terminal restored, not by
// a handler of the library's.
TEST(LocalRunSigterm, EndsInOrderWithTheTerminalRestored) {
  ScratchFolder folder;
  PtyPair sysop;
  folder.Write("ZEMBROL.CFG", Config("DOOR.SYS"));
  folder.Write("ZEMBROL.ANS", "Denied\r\n");
  termios before = sysop.SlaveSettings();
  DoorLaunch launch;
  launch.arguments = {"ZEMBROL.CFG", "LOCAL"};
  launch.environment = {{"TARVEL_CONSOLE", sysop.SlaveName()},
                        {"TERM", "xterm"}};
  DoorProcess door(folder.Path(), launch);
  ASSERT_TRUE(door.Started());
  Caller screen(sysop.Master(), false);
  ASSERT_TRUE(screen.WaitFor("Continue", kDoorMs)) << screen.Wire();
  door.Signal(SIGTERM);
  EXPECT_EQ(door.Wait(kDoorMs), 0);
  screen.ReadFor(200);
  EXPECT_TRUE(fakes::SameTerminalSettings(sysop.SlaveSettings(), before));
  EXPECT_FALSE(folder.Exists("DOOR.SYS"));  // a local run writes none
  EXPECT_FALSE(folder.Exists("TARVEL.ERR")) << folder.Read("TARVEL.ERR");
}

}  // namespace
