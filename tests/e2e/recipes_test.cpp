// The README's launch recipes, one for each family of BBS, run as the sysop
// types them into the BBS's door set-up: the command line the BBS starts
// (through /usr/bin/env, so no shell is needed to set a variable), the
// placeholders filled as the BBS fills them, the door's own folder as its
// working folder and the caller's drop file in the node's folder.
//   - a pty on standard input and output, the node number only on the
//     command line;
//   - a socket left open on a descriptor that the command line names;
//   - a port on which the BBS waits for the door to connect (raw bytes: the
//     BBS decodes its caller's telnet);
//   - a modem on a serial port (a pty stands in for it), the sysop watching
//     on the BBS's own terminal (a second pty).
// Then the wrapper script that ends in exec, under the BBS's hang-up, and a
// BBS that cleans the node's folder as soon as the door has ended.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "links.h"
#include "run_door.h"
#include "tarvel/line_file.h"

namespace {

using fakes::Caller;
using fakes::DoorLaunch;
using fakes::DoorProcess;
using fakes::kCursorRequest;
using fakes::Link;
using fakes::PtyPair;
using fakes::ScratchFolder;

const std::string kCursorReply = "\x1b[12;40R";
const std::string kTelnetAgrees = "\xff\xfd\x01\xff\xfd\x03";
// The denial screen: CP437 box drawing around a 0xFF, which a telnet link
// doubles and a raw one sends once.
const std::string kScreen =
    "\xc9\xcd\xcd\xbb\r\n\xba\xff\xba Recipe screen\r\n\xc8\xcd\xcd\xbc\r\n";
constexpr int kDoorMs = 15000;
// The BBS's wait between its SIGHUP and its SIGTERM.
constexpr int kBbsGraceMs = 5000;

// Where the BBS keeps things: its node folders and the door's own folder
// (ZEMBROL.CFG, ZEMBROL.ANS; NOWAY.TXT and TARVEL.ERR are written there).
const std::string kNodeFolder = "bbs/node2";
const std::string kDoorFolder = "doors/zembrol";

// A recipe: the command the sysop types into the BBS's door set-up, with
// the BBS's placeholders in braces: {node} the node number, {link} the
// link's name (fd:%H filled in, the port the BBS listens on, the serial
// device), {console} the sysop's terminal, {zembrol} the installed door.
struct Recipe {
  const char* name;
  const char* link;  // a kind of fakes::MakeLink
  std::vector<std::string> command;
  bool sysopTerminal = false;
};

const Recipe kRecipes[] = {
    {"PtyWithStdio",
     "StdioPty",
     {"/usr/bin/env", "PCBNODE={node}", "{zembrol}", "ZEMBROL.CFG", "/FD"}},
    {"SocketOnTheCommandLine",
     "InheritedSocket",
     {"/usr/bin/env", "PCBNODE={node}", "TARVEL_COM1={link}", "{zembrol}",
      "ZEMBROL.CFG"}},
    {"DoorConnectsBack",
     "TcpConnection",
     {"/usr/bin/env", "PCBNODE={node}", "TARVEL_COM1={link}", "{zembrol}",
      "ZEMBROL.CFG"}},
    {"ModemOnASerialPort",
     "DevicePty",
     {"/usr/bin/env", "PCBNODE={node}", "TARVEL_COM1={link}",
      "TARVEL_CONSOLE={console}", "{zembrol}", "ZEMBROL.CFG"},
     true},
};

std::string Replaced(std::string word, const std::string& placeholder,
                     const std::string& value) {
  for (std::size_t at = word.find(placeholder); at != std::string::npos;
       at = word.find(placeholder, at + value.size()))
    word.replace(at, placeholder.size(), value);
  return word;
}

// Lays out the BBS: the caller's drop file in node 2's folder, another
// node's beside it, and the door's folder with one configuration for every
// node, whose first line names the node's folder through %PCBNODE%.
void LayOutBbs(const ScratchFolder& root) {
  root.Write(kNodeFolder + "/DOOR.SYS",
             fakes::DoorSysFor("COM1:", "JANE CALLER", 10, 50));
  root.Write("bbs/node1/DOOR.SYS",
             fakes::DoorSysFor("COM1:", "NODE ONE", 10, 50));
  root.Write(kDoorFolder + "/ZEMBROL.CFG",
             fakes::DoorConfig(
                 (root.Path() / "bbs/node%PCBNODE%/DOOR.SYS").string(), "0"));
  root.Write(kDoorFolder + "/ZEMBROL.ANS", kScreen);
}

// What the BBS finds once the process it started has ended: the caller's
// drop file written back whole (by rename, so a new file), nothing else in
// the node's folder (so a BBS that deletes the drop file, or the folder,
// after the door loses nothing), the other node's file as it was, and no
// error in the door's log.
void ExpectNodeComplete(const ScratchFolder& root, ino_t dropFileBefore) {
  std::filesystem::path dropFile = root.Path() / kNodeFolder / "DOOR.SYS";
  EXPECT_NE(fakes::InodeOf(dropFile), dropFileBefore) << "not written back";
  std::vector<std::string> lines =
      tarvel::SplitLines(root.Read(kNodeFolder + "/DOOR.SYS"));
  ASSERT_EQ(lines.size(), 52u);
  EXPECT_EQ(lines[9], "JANE CALLER");
  EXPECT_EQ(lines[47], "10");
  EXPECT_EQ(lines[48], "50");
  std::vector<std::string> entries;
  for (const auto& entry :
       std::filesystem::directory_iterator(root.Path() / kNodeFolder))
    entries.push_back(entry.path().filename().string());
  EXPECT_EQ(entries, std::vector<std::string>{"DOOR.SYS"});
  EXPECT_EQ(root.Read("bbs/node1/DOOR.SYS"),
            fakes::DoorSysFor("COM1:", "NODE ONE", 10, 50));
  EXPECT_FALSE(root.Exists(kDoorFolder + "/TARVEL.ERR"))
      << root.Read(kDoorFolder + "/TARVEL.ERR");
}

// A recipe is named by its family in the test output.
void PrintTo(const Recipe& recipe, std::ostream* out) { *out << recipe.name; }

class LaunchRecipe : public ::testing::TestWithParam<Recipe> {};

TEST_P(LaunchRecipe, DeniedCallerSeesTheScreenAndTheNodeIsComplete) {
  const Recipe& recipe = GetParam();
  ScratchFolder root;
  LayOutBbs(root);
  ino_t dropFileBefore = fakes::InodeOf(root.Path() / kNodeFolder / "DOOR.SYS");
  std::unique_ptr<Link> link = fakes::MakeLink(recipe.link);
  PtyPair console;
  termios consoleBefore = console.SlaveSettings();
  termios linkBefore{};
  if (const PtyPair* terminal = link->Terminal())
    linkBefore = terminal->SlaveSettings();

  DoorLaunch launch;
  link->Hand(launch);
  launch.program = recipe.command.front();
  for (std::size_t i = 1; i < recipe.command.size(); ++i) {
    std::string word = recipe.command[i];
    word = Replaced(word, "{node}", "2");
    word = Replaced(word, "{link}", link->Name());
    word = Replaced(word, "{console}", console.SlaveName());
    word = Replaced(word, "{zembrol}", fakes::ZembrolBinary());
    launch.arguments.push_back(word);
  }
  // The sysop's terminal is named, never left to a default: none unless
  // the recipe names one.
  launch.environment["TARVEL_CONSOLE"] = "none";
  launch.environment["TERM"] = "xterm";

  // The sysop's terminal is read all along, as a terminal emulator would.
  Caller sysop(console.Master(), false);
  std::atomic<bool> done = false;
  std::thread watcher([&] {
    while (!done) sysop.ReadFor(50);
  });

  DoorProcess door(root.Path() / kDoorFolder, launch);
  ASSERT_TRUE(door.Started());
  ASSERT_TRUE(link->Connect());
  Caller caller(link->CallerFd(), link->Telnet());
  EXPECT_TRUE(caller.WaitFor(kCursorRequest, kDoorMs)) << caller.Wire();
  if (link->Telnet()) caller.SendRaw(kTelnetAgrees);
  caller.Type(kCursorReply);
  EXPECT_TRUE(caller.WaitFor("to Continue", kDoorMs)) << caller.Data();
  EXPECT_NE(caller.Data().find("\xba\xff\xba Recipe screen"), std::string::npos)
      << caller.Data();
  if (link->Telnet()) {
    EXPECT_NE(caller.Wire().find("\xba\xff\xff\xba"), std::string::npos);
  } else {
    EXPECT_EQ(fakes::CountOf(caller.Wire(), "\xff"), 1u) << caller.Wire();
  }
  caller.Type("\r");
  EXPECT_EQ(door.Wait(kDoorMs), 0);
  done = true;
  watcher.join();

  ExpectNodeComplete(root, dropFileBefore);
  EXPECT_TRUE(root.Exists(kDoorFolder + "/NOWAY.TXT"));
  if (const PtyPair* terminal = link->Terminal()) {
    EXPECT_TRUE(
        fakes::SameTerminalSettings(terminal->SlaveSettings(), linkBefore));
  }
  if (recipe.sysopTerminal) {
    // The sysop saw the caller on the status line; the caller did not.
    EXPECT_NE(sysop.Wire().find("JANE CALLER"), std::string::npos);
    EXPECT_EQ(caller.Data().find("JANE CALLER"), std::string::npos);
    EXPECT_TRUE(
        fakes::SameTerminalSettings(console.SlaveSettings(), consoleBefore));
  }
}

INSTANTIATE_TEST_SUITE_P(Families, LaunchRecipe, ::testing::ValuesIn(kRecipes),
                         [](const auto& info) { return info.param.name; });

// The wrapper script of the README: it goes to the door's folder and ends
// in exec, so the process the BBS started, and signals at the hang-up, is
// the door itself. The BBS's SIGHUP makes the door write the drop file back
// and end; only then does the BBS see its process end and clean the node's
// folder.
TEST(WrapperScript, ExecLetsTheDoorFinishBeforeTheBbsCleansTheNode) {
  ScratchFolder root;
  LayOutBbs(root);
  ino_t dropFileBefore = fakes::InodeOf(root.Path() / kNodeFolder / "DOOR.SYS");
  std::filesystem::path script = root.Path() / "bbs/zembrol.sh";
  root.Write("bbs/zembrol.sh",
             "#!/bin/sh\n"
             "# Started by the BBS as: zembrol.sh {node}\n"
             "cd '" +
                 (root.Path() / kDoorFolder).string() +
                 "' || exit 1\n"
                 "exec /usr/bin/env PCBNODE=\"$1\" '" +
                 fakes::ZembrolBinary() + "' ZEMBROL.CFG /FD\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  fakes::StdioPty link;
  DoorLaunch launch;
  link.Hand(launch);
  launch.program = script.string();
  launch.arguments = {"2"};
  launch.environment["TARVEL_CONSOLE"] = "none";
  // The BBS starts the script from its own folder.
  DoorProcess door(root.Path() / "bbs", launch);
  ASSERT_TRUE(door.Started());
  Caller caller(link.CallerFd(), false);
  ASSERT_TRUE(caller.WaitFor(kCursorRequest, kDoorMs)) << caller.Wire();
  caller.Type(kCursorReply);
  ASSERT_TRUE(caller.WaitFor("to Continue", kDoorMs)) << caller.Data();

  // The caller hangs up: the BBS sends SIGHUP to the process it started.
  door.Signal(SIGHUP);
  bool endedBeforeSigterm = door.EndsWithin(kBbsGraceMs);
  if (!endedBeforeSigterm) door.Signal(SIGTERM);
  EXPECT_TRUE(endedBeforeSigterm) << "the door still ran 5 s after SIGHUP";
  EXPECT_EQ(door.Wait(kDoorMs), 0);
  ExpectNodeComplete(root, dropFileBefore);
  // The BBS cleans the node's folder; the door's folder keeps its own.
  std::filesystem::remove_all(root.Path() / kNodeFolder);
  EXPECT_TRUE(root.Exists(kDoorFolder + "/ZEMBROL.CFG"));
  EXPECT_TRUE(root.Exists(kDoorFolder + "/NOWAY.TXT"));
}

}  // namespace
