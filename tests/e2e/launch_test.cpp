// SPDX-License-Identifier: MIT
// The launch styles of today's BBSes, as their sysops set them up, on the
// built door: a door forked on a pty that is its standard input and output
// (the pty must be in raw mode while the door runs, so nothing the caller
// types is echoed twice); the BBS's hang-up, SIGHUP and five seconds later
// SIGTERM (the door must be gone before the SIGTERM); a telnet client on an
// inherited socket whose option negotiations and Enter forms reach the
// door's prompts as plain keys; per-node drop-file paths through the
// configuration's environment tokens, with drop files in lower case.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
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
const std::string kTelnetAgrees = "\xff\xfd\x01\xff\xfd\x03";
constexpr int kDoorMs = 15000;
// The BBS's wait between its SIGHUP and its SIGTERM.
constexpr int kBbsGraceMs = 5000;

std::string Config(const std::string& dropFile, const std::string& limit) {
  return dropFile + "\r\nLaunch Test BBS\r\nJoe\r\nSysop\r\n" + limit +
         "\r\nN\r\n1\r\nVIP\r\nFRIEND\r\nCOSYSOP\r\n";
}

// A screen file of `count` lines "Line 1 of the screen" ... with CP437 box
// drawing around the number, each `width` bytes long at least.
std::string Screen(int count, std::size_t width = 0) {
  std::string screen;
  for (int line = 1; line <= count; ++line) {
    std::string text = "\xba Line " + std::to_string(line) + " of the screen";
    if (text.size() < width) text += std::string(width - text.size(), '\xb1');
    screen += text + "\r\n";
  }
  return screen;
}

// Reads until `part` has arrived `count` times in all, or `timeoutMs` passes.
bool WaitForCount(Caller& caller, const std::string& part, std::size_t count,
                  int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 100) {
    if (fakes::CountOf(caller.Data(), part) >= count) return true;
    if (caller.Ended()) return false;
    caller.ReadFor(100);
  }
  return fakes::CountOf(caller.Data(), part) >= count;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The caller's drop file after the door: written back whole (by rename, so
// a new file), the caller's lines as they were.
void ExpectWrittenBack(const std::filesystem::path& path, ino_t before,
                       const std::string& userName) {
  EXPECT_NE(fakes::InodeOf(path), before) << path << " not written back";
  std::vector<std::string> lines = tarvel::SplitLines(ReadFile(path));
  ASSERT_EQ(lines.size(), 52u) << path;
  EXPECT_EQ(lines[9], userName);
  EXPECT_EQ(lines[16], "12-20-93");  // the date as the writer writes it
}

// How a BBS that forks its doors on a pty names the link: /FD (the FOSSIL
// connection is standard input and output), or the port of the drop file
// set to stdio.
struct PtyStyle {
  const char* name;
  std::vector<std::string> arguments;
  std::map<std::string, std::string> environment;
};

const PtyStyle kPtyStyles[] = {
    {"Fossil", {"ZEMBROL.CFG", "/FD"}, {}},
    {"ComPortStdio", {"ZEMBROL.CFG"}, {{"TARVEL_COM1", "stdio"}}},
};

// A door forked on a pty: the slave is its standard input and output, the
// test holds the master as the caller's terminal (the BBS's side).
class PtyDoor : public ::testing::TestWithParam<PtyStyle> {
 protected:
  void Start(const std::string& screen) {
    folder.Write("DOOR.SYS", fakes::DoorSysFor("COM1:", "JANE CALLER", 10, 50));
    folder.Write("ZEMBROL.CFG", Config("DOOR.SYS", "0"));
    folder.Write("ZEMBROL.ANS", screen);
    dropFileBefore = fakes::InodeOf(folder.Path() / "DOOR.SYS");
    terminalBefore = pty.SlaveSettings();
    DoorLaunch launch;
    launch.arguments = GetParam().arguments;
    launch.environment = GetParam().environment;
    launch.stdinFd = pty.Slave();
    launch.stdoutFd = pty.Slave();
    door = std::make_unique<DoorProcess>(folder.Path(), launch);
    ASSERT_TRUE(door->Started());
  }

  void AnswerAnsiRequest() {
    ASSERT_TRUE(caller.WaitFor(kCursorRequest, kDoorMs)) << caller.Wire();
    caller.Type(kCursorReply);
  }

  void ExpectOrderlyEnd() {
    ExpectWrittenBack(folder.Path() / "DOOR.SYS", dropFileBefore,
                      "JANE CALLER");
    EXPECT_TRUE(
        fakes::SameTerminalSettings(pty.SlaveSettings(), terminalBefore))
        << "the pty's settings were not restored";
  }

  ScratchFolder folder;
  PtyPair pty;
  Caller caller{pty.Master(), false};
  std::unique_ptr<DoorProcess> door;
  termios terminalBefore{};
  ino_t dropFileBefore = 0;
};

TEST_P(PtyDoor, PutsThePtyInRawModeSoNothingIsEchoed) {
  Start(Screen(3));
  AnswerAnsiRequest();
  ASSERT_TRUE(caller.WaitFor("to Continue", kDoorMs)) << caller.Data();
  // While the door waits, the line discipline neither echoes nor edits nor
  // turns keys into signals, and sends the door's bytes as they are.
  termios during = pty.SlaveSettings();
  EXPECT_EQ(during.c_lflag & (ECHO | ECHONL | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(during.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP), 0u);
  EXPECT_EQ(during.c_oflag & OPOST, 0u);
  EXPECT_EQ(during.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  // The terminal's answer to the ANSI request came back to nobody: the
  // caller received what the door sent and nothing of its own typing.
  std::string data = caller.Data();
  EXPECT_EQ(data.find("12;40R"), std::string::npos) << data;
  EXPECT_EQ(data.find("^["), std::string::npos) << data;
  EXPECT_NE(data.find("Line 3 of the screen"), std::string::npos) << data;
  // A CR reaches the door as CR (not turned into LF): it ends the prompt.
  caller.Type("\r");
  EXPECT_EQ(door->Wait(kDoorMs), 0);
  caller.ReadFor(200);
  EXPECT_EQ(caller.Data().find("\r\r"), std::string::npos);
  ExpectOrderlyEnd();
}

// Where the door is when the BBS's hang-up comes.
enum class Moment { kAnsiDetection, kSendingTheScreen, kAtThePrompt };

struct HangUpCase {
  const char* name;
  Moment moment;
};

class BbsHangUp
    : public ::testing::TestWithParam<std::tuple<PtyStyle, HangUpCase>> {};

TEST_P(BbsHangUp, DoorWritesBackAndEndsBeforeTheSigterm) {
  const auto& [style, hangUp] = GetParam();
  ScratchFolder folder;
  PtyPair pty;
  folder.Write("DOOR.SYS", fakes::DoorSysFor("COM1:", "JANE CALLER", 10, 50));
  folder.Write("ZEMBROL.CFG", Config("DOOR.SYS", "0"));
  // Long lines, so that a page fills the pty and the door must wait for
  // the caller to read on.
  folder.Write("ZEMBROL.ANS", Screen(60, 4000));
  ino_t dropFileBefore = fakes::InodeOf(folder.Path() / "DOOR.SYS");
  termios terminalBefore = pty.SlaveSettings();
  DoorLaunch launch;
  launch.arguments = style.arguments;
  launch.environment = style.environment;
  launch.stdinFd = pty.Slave();
  launch.stdoutFd = pty.Slave();
  DoorProcess door(folder.Path(), launch);
  ASSERT_TRUE(door.Started());
  Caller caller(pty.Master(), false);
  ASSERT_TRUE(caller.WaitFor(kCursorRequest, kDoorMs));
  if (hangUp.moment != Moment::kAnsiDetection) {
    caller.Type(kCursorReply);
    ASSERT_TRUE(caller.WaitFor("Line 1 of", kDoorMs));
  }
  if (hangUp.moment == Moment::kSendingTheScreen) {
    // The caller stops reading; the door's page fills the line.
    ::usleep(300000);
  }
  if (hangUp.moment == Moment::kAtThePrompt) {
    ASSERT_TRUE(caller.WaitFor("to Exit", kDoorMs)) << caller.Data();
  }
  door.Signal(SIGHUP);
  bool endedBeforeSigterm = door.EndsWithin(kBbsGraceMs);
  if (!endedBeforeSigterm) door.Signal(SIGTERM);
  EXPECT_TRUE(endedBeforeSigterm) << "the door still ran 5 s after SIGHUP";
  EXPECT_EQ(door.Wait(kDoorMs), 0);
  ExpectWrittenBack(folder.Path() / "DOOR.SYS", dropFileBefore, "JANE CALLER");
  EXPECT_TRUE(fakes::SameTerminalSettings(pty.SlaveSettings(), terminalBefore));
  EXPECT_FALSE(folder.Exists("TARVEL.ERR")) << folder.Read("TARVEL.ERR");
}

// A telnet client on the socket the BBS left open as descriptor 3. Its
// negotiations come between the caller's keys, in pieces as the network
// cuts them, and its Enter is CR LF or CR NUL: the door's prompts must see
// one Enter, or one key, each time. A leaked subnegotiation would answer a
// prompt with its letters ("ANSI" of the terminal type); a stray LF or NUL
// after a CR is no key to the input path, so the codec's own test is the
// one that sees those go.
TEST(TelnetSocket, NegotiationsAndEnterFormsReachThePromptsAsKeys) {
  ScratchFolder folder;
  folder.Write("DOOR.SYS", fakes::DoorSysFor("COM1:", "JANE CALLER", 10, 50));
  folder.Write("ZEMBROL.CFG", Config("DOOR.SYS", "0"));
  // Three full pages and one line more: three continue-or-exit prompts.
  folder.Write("ZEMBROL.ANS", Screen(64));
  ino_t dropFileBefore = fakes::InodeOf(folder.Path() / "DOOR.SYS");
  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  DoorLaunch launch;
  launch.arguments = {"ZEMBROL.CFG"};
  launch.environment["TARVEL_COM1"] = "fd:3";
  launch.descriptors.emplace_back(ends[1], 3);
  DoorProcess door(folder.Path(), launch);
  ::close(ends[1]);
  ASSERT_TRUE(door.Started());
  Caller caller(ends[0], true);

  const std::string iac = "\xff";
  const std::string willTtype = iac + "\xfb\x18", willNaws = iac + "\xfb\x1f";
  const std::string doSga = iac + "\xfd\x03", dontLinemode = iac + "\xfe\x22";
  const std::string wontLinemode = iac + "\xfc\x22";
  // Window size 255 x 25: the 255 is doubled inside the subnegotiation.
  const std::string naws = iac + "\xfa\x1f" + std::string("\0", 1) + iac + iac +
                           std::string("\0", 1) + "\x19" + iac + "\xf0";
  const std::string terminalType =
      iac + "\xfa\x18" + std::string("\0", 1) + "ANSI" + iac + "\xf0";

  ASSERT_TRUE(caller.WaitFor(kCursorRequest, kDoorMs)) << caller.Wire();
  caller.SendRaw(kTelnetAgrees + willTtype + willNaws);
  caller.Type(kCursorReply);
  ASSERT_TRUE(caller.WaitFor("to Exit", kDoorMs)) << caller.Data();
  EXPECT_EQ(caller.Data().find("Line 22 "), std::string::npos);

  // Page 1: CR LF is one Enter; the LF is no answer to the next prompt.
  caller.SendRaw(naws + doSga + "\r\n");
  ASSERT_TRUE(caller.WaitFor("Line 42 ", kDoorMs)) << caller.Data();
  caller.ReadFor(1000);
  EXPECT_EQ(fakes::CountOf(caller.Data(), "to Exit"), 2u);
  EXPECT_EQ(caller.Data().find("Line 43 "), std::string::npos)
      << "a second key reached the door";
  ASSERT_TRUE(door.Running());

  // Page 2: CR NUL is one Enter.
  caller.SendRaw(terminalType + dontLinemode);
  caller.SendRaw(wontLinemode + std::string("\r\0", 2));
  ASSERT_TRUE(caller.WaitFor("Line 63 ", kDoorMs)) << caller.Data();
  caller.ReadFor(1000);
  EXPECT_EQ(fakes::CountOf(caller.Data(), "to Exit"), 3u);
  EXPECT_EQ(caller.Data().find("Line 64 "), std::string::npos)
      << "a second key reached the door";
  ASSERT_TRUE(door.Running());

  // Page 3: the key after the negotiations is the answer: E ends the
  // display, so line 64 is never shown, and the closing prompt waits.
  caller.SendRaw(willNaws + naws + wontLinemode + "e");
  ASSERT_TRUE(WaitForCount(caller, "to Continue", 4, kDoorMs)) << caller.Data();
  caller.ReadFor(1000);
  EXPECT_EQ(fakes::CountOf(caller.Data(), "to Continue"), 4u) << caller.Data();
  EXPECT_EQ(caller.Data().find("Line 64 "), std::string::npos);
  ASSERT_TRUE(door.Running());

  // A subnegotiation cut in two by the network, then the Enter.
  caller.SendRaw(naws.substr(0, 4));
  caller.ReadFor(200);
  ASSERT_TRUE(door.Running());
  caller.SendRaw(naws.substr(4) + std::string("\r\0", 2));
  EXPECT_EQ(door.Wait(kDoorMs), 0);
  ExpectWrittenBack(folder.Path() / "DOOR.SYS", dropFileBefore, "JANE CALLER");
  EXPECT_FALSE(folder.Exists("TARVEL.ERR"));
  ::close(ends[0]);
}

// Per-node drop files: one configuration for every node, its first line
// naming the node's folder through an environment token; the folder and
// file names on disk in whatever case the BBS wrote them.
struct NodeCase {
  const char* name;
  std::string configLine;  // as the sysop writes it (the door upper-cases)
  std::map<std::string, std::string> environment;
  std::string onDisk;  // the node's drop file, relative to the door's folder
  bool absolute;       // the token's value is the folder's absolute path
};

class PerNodePath : public ::testing::TestWithParam<NodeCase> {};

TEST_P(PerNodePath, FindsTheNodesDropFileAndWritesItBackUnderItsOwnName) {
  const NodeCase& node = GetParam();
  ScratchFolder folder;
  std::map<std::string, std::string> environment = node.environment;
  if (node.absolute) environment["PCBDIR"] = folder.Path().string();
  // The node's caller logged on at the console ("COM0:"): no link needed.
  folder.Write(node.onDisk, fakes::DoorSysFor("COM0:", "NODE TWO", 100, 50));
  // Other nodes' drop files beside it stay as they are.
  std::string other = fakes::DoorSysFor("COM0:", "NODE ONE", 100, 50);
  folder.Write("node1/door.sys", other);
  folder.Write("NODE3/DOOR.SYS", other);
  folder.Write("ZEMBROL.CFG", Config(node.configLine, "10"));
  std::filesystem::path dropFile = folder.Path() / node.onDisk;
  ino_t before = fakes::InodeOf(dropFile);
  fakes::DoorRun run =
      fakes::RunDoor(folder.Path(), {"ZEMBROL.CFG"}, environment);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(folder.Exists("TARVEL.ERR")) << folder.Read("TARVEL.ERR");
  ExpectWrittenBack(dropFile, before, "NODE TWO");
  EXPECT_EQ(folder.Read("node1/door.sys"), other);
  EXPECT_EQ(folder.Read("NODE3/DOOR.SYS"), other);
  // Written back under the name it was read by: no second file beside it.
  int entries = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(dropFile.parent_path())) {
    EXPECT_EQ(entry.path().filename(), dropFile.filename());
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

const NodeCase kNodeCases[] = {
    {"NodeToken",
     "node%PCBNODE%\\door.sys",
     {{"PCBNODE", "2"}},
     "node2/door.sys",
     false},
    {"DirectoryAndNodeTokens",
     "%PCBDIR%/NODE%PCBNODE%/DOOR.SYS",
     {{"PCBNODE", "2"}},
     "node2/door.sys",
     true},
    {"WildcatNodeId",
     "%WCNODEID%\\DOOR.SYS",
     {{"WCNODEID", "Node2"}},
     "Node2/Door.Sys",
     false},
    {"UpperCaseOnDisk",
     "Node%PCBNODE%/Door.Sys",
     {{"PCBNODE", "2"}},
     "NODE2/DOOR.SYS",
     false},
};

INSTANTIATE_TEST_SUITE_P(Styles, PtyDoor, ::testing::ValuesIn(kPtyStyles),
                         [](const auto& info) { return info.param.name; });

const HangUpCase kHangUpCases[] = {
    {"AnsiDetection", Moment::kAnsiDetection},
    {"SendingTheScreen", Moment::kSendingTheScreen},
    {"AtThePrompt", Moment::kAtThePrompt},
};

INSTANTIATE_TEST_SUITE_P(Moments, BbsHangUp,
                         ::testing::Combine(::testing::ValuesIn(kPtyStyles),
                                            ::testing::ValuesIn(kHangUpCases)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  "_" + std::get<1>(info.param).name;
                         });

INSTANTIATE_TEST_SUITE_P(Nodes, PerNodePath, ::testing::ValuesIn(kNodeCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
