// SPDX-License-Identifier: MIT
// The built door with a real link to the caller, handed over the ways BBSes
// hand callers to doors today: standard input and output on a pty (/FD), a
// pty standing in for a serial device (TARVEL_COM1=/dev/pts/N), an
// inherited socket (fd:<k>; fd:<k>:raw) and a TCP connection the door
// opens itself (tcp:<host>:<port>, raw; tcp:<host>:<port>:telnet). The
// test is the caller: a terminal on a pty, a telnet client on a socket, or
// a BBS that passes its caller's decoded bytes. On fd:<k> both kinds of
// socket a BBS hands over get no byte they did not ask for: the caller's
// own telnet connection (its client negotiates, so the door speaks telnet
// from there on) and a relay that did the telnet itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>

#include "fixtures.h"
#include "links.h"
#include "run_door.h"
#include "tarvel/line_file.h"

namespace {

using fakes::Caller;
using fakes::DoorLaunch;
using fakes::DoorProcess;
using fakes::InheritedSocket;
using fakes::kCursorRequest;
using fakes::Link;
using fakes::MakeLink;
using fakes::PtyPair;
using fakes::SameTerminalSettings;
using fakes::ScratchFolder;

const std::string kCursorReply = "\x1b[12;40R";
// WILL ECHO, WILL SGA: offers at the start of a link named ":telnet", and
// elsewhere the answers to the client's DO ECHO, DO SGA.
const std::string kTelnetOffers = "\xff\xfb\x01\xff\xfb\x03";
const std::string kTelnetAgrees = "\xff\xfd\x01\xff\xfd\x03";
// A denied caller's screen: CP437 box drawing, with the 0xFF that telnet
// must double.
const std::string kScreenLines[] = {"\xc9\xcd\xcd\xbb", "\xba\xff\xba",
                                    "\xc8\xcd\xcd\xbc"};
constexpr int kDoorMs = 15000;

// A DOOR.SYS of 52 lines for a remote caller on COM1 at 38400 with 100 KB
// up and 50 KB down.
std::string DoorSys() {
  std::vector<std::string> lines(52);
  lines[0] = "COM1:";
  lines[1] = "38400";
  lines[2] = "8";
  lines[3] = "1";
  lines[4] = "38400";
  lines[5] = "Y";
  lines[6] = "N";
  lines[7] = "N";
  lines[8] = "N";
  lines[9] = "JANE CALLER";
  lines[10] = "SPRINGFIELD";
  lines[14] = "20";
  lines[15] = "7";
  lines[16] = "12/20/93";
  lines[17] = "3600";
  lines[18] = "60";
  lines[19] = "GR";
  lines[20] = "23";
  lines[25] = "9";
  lines[27] = "3";
  lines[28] = "4";
  lines[32] = "C:\\BBS";
  lines[33] = "C:\\BBS\\GEN";
  lines[34] = "JOE SYSOP";
  lines[43] = "09:30";
  lines[47] = "100";
  lines[48] = "50";
  return fakes::CrLfLines(lines);
}

class LinkRun : public ::testing::TestWithParam<std::string> {
 protected:
  LinkRun() : link(MakeLink(GetParam())) {
    folder.Write("DOOR.SYS", DoorSys());
    std::string screen;
    for (const std::string& line : kScreenLines) screen += line + "\r\n";
    folder.Write("ZEMBROL.ANS", screen);
    if (const PtyPair* terminal = link->Terminal())
      terminalBefore = terminal->SlaveSettings();
  }

  // Starts the door with the ratio limit; answers whether the caller's side
  // is connected.
  bool Start(const std::string& limit) {
    folder.Write("ZEMBROL.CFG", fakes::DoorConfig("DOOR.SYS", limit));
    dropFileBefore = fakes::InodeOf(folder.Path() / "DOOR.SYS");
    DoorLaunch launch;
    launch.arguments = {"ZEMBROL.CFG"};
    link->Prepare(launch);
    door = std::make_unique<DoorProcess>(folder.Path(), launch);
    if (!door->Started() || !link->Connect()) return false;
    caller = std::make_unique<Caller>(link->CallerFd(), link->Telnet());
    return true;
  }

  // The caller's terminal answers the door's ANSI request.
  void AnswerAnsiRequest() {
    ASSERT_TRUE(caller->WaitFor(kCursorRequest, kDoorMs)) << caller->Wire();
    if (link->Telnet()) caller->SendRaw(kTelnetAgrees);
    caller->Type(kCursorReply);
  }

  // What every end of the door leaves: the drop file written back whole
  // (by rename, so a new file) and the terminal as it was (unless the
  // caller hung it up: a pty whose far side is gone is no terminal).
  void ExpectOrderlyEnd(bool terminalRemains = true) {
    EXPECT_NE(fakes::InodeOf(folder.Path() / "DOOR.SYS"), dropFileBefore)
        << "DOOR.SYS not written";
    std::vector<std::string> lines =
        tarvel::SplitLines(folder.Read("DOOR.SYS"));
    ASSERT_EQ(lines.size(), 52u);
    EXPECT_EQ(lines[9], "JANE CALLER");
    EXPECT_EQ(lines[47], "100");
    const PtyPair* terminal = link->Terminal();
    if (terminal != nullptr && terminalRemains) {
      EXPECT_TRUE(
          SameTerminalSettings(terminal->SlaveSettings(), terminalBefore))
          << "the terminal's settings were not restored";
    }
  }

  ScratchFolder folder;
  std::unique_ptr<Link> link;
  std::unique_ptr<DoorProcess> door;
  std::unique_ptr<Caller> caller;
  termios terminalBefore{};
  ino_t dropFileBefore = 0;
};

TEST_P(LinkRun, AllowedCallerIsAskedForAnsiAndGoesBack) {
  ASSERT_TRUE(Start("10"));  // 50 / 100 = 0.5
  AnswerAnsiRequest();
  EXPECT_EQ(door->Wait(kDoorMs), 0);
  caller->ReadFor(200);
  // Exactly what the door sent: no echo of the caller's reply, no line-end
  // translation, nothing of telnet left in the data.
  EXPECT_EQ(caller->Data(), kCursorRequest);
  if (link->Telnet() && link->Name().ends_with(":telnet")) {
    EXPECT_TRUE(caller->Wire().starts_with(kTelnetOffers)) << caller->Wire();
  } else if (link->Telnet()) {
    // No offer before the request; the answers to what the client asked.
    EXPECT_EQ(caller->Wire(), kCursorRequest + kTelnetOffers);
  } else {
    // A raw link carries no telnet: not one IAC byte on the wire.
    EXPECT_EQ(caller->Wire(), kCursorRequest);
  }
  if (link->Terminal() == nullptr) {
    // The door's end of the connection is closed with the door.
    EXPECT_TRUE(caller->Ended());
  }
  EXPECT_FALSE(folder.Exists("NOWAY.TXT"));
  ExpectOrderlyEnd();
}

TEST_P(LinkRun, DeniedCallerReceivesTheScreenByteForByte) {
  ASSERT_TRUE(Start("0"));
  AnswerAnsiRequest();
  ASSERT_TRUE(caller->WaitFor("to Continue", kDoorMs)) << caller->Data();
  std::string data = caller->Data();
  for (const std::string& line : kScreenLines)
    EXPECT_NE(data.find(line), std::string::npos) << data;
  if (link->Telnet()) {
    EXPECT_NE(caller->Wire().find("\xba\xff\xff\xba"), std::string::npos)
        << "0xFF not doubled";
  } else {
    // The screen's one 0xFF goes once, and nothing else is an IAC.
    EXPECT_NE(caller->Wire().find("\xba\xff\xba"), std::string::npos);
    EXPECT_EQ(fakes::CountOf(caller->Wire(), "\xff"), 1u) << caller->Wire();
  }
  caller->Type("\r");
  EXPECT_EQ(door->Wait(kDoorMs), 0);
  EXPECT_TRUE(folder.Exists("NOWAY.TXT"));
  ExpectOrderlyEnd();
}

TEST_P(LinkRun, HangingUpAtThePromptEndsTheDoorInOrder) {
  ASSERT_TRUE(Start("0"));
  AnswerAnsiRequest();
  ASSERT_TRUE(caller->WaitFor("to Continue", kDoorMs)) << caller->Data();
  link->HangUp();
  // Well within the five seconds a BBS gives before its SIGTERM.
  EXPECT_EQ(door->Wait(4000), 0);
  ExpectOrderlyEnd(false);
}

TEST_P(LinkRun, HangupSignalAtThePromptEndsTheDoorInOrder) {
  for (int signal : {SIGHUP, SIGTERM}) {
    ASSERT_TRUE(Start("0"));
    AnswerAnsiRequest();
    ASSERT_TRUE(caller->WaitFor("to Continue", kDoorMs)) << caller->Data();
    door->Signal(signal);
    EXPECT_EQ(door->Wait(4000), 0) << signal;
    ExpectOrderlyEnd();
    // The next round on a fresh link.
    caller.reset();
    door.reset();
    link = MakeLink(GetParam());
    if (const PtyPair* terminal = link->Terminal())
      terminalBefore = terminal->SlaveSettings();
  }
}

// The sysop watches on a terminal named by TARVEL_CONSOLE while the caller
// is on a socket: the screen goes to the sysop's terminal only, and both
// are as they were when the door ends.
TEST(SysopConsoleWithLink, PaintsTheSysopsTerminalAndRestoresIt) {
  ScratchFolder folder;
  folder.Write("DOOR.SYS", DoorSys());
  folder.Write("ZEMBROL.CFG", fakes::DoorConfig("DOOR.SYS", "10"));
  PtyPair console;
  termios consoleBefore = console.SlaveSettings();
  InheritedSocket link;
  DoorLaunch launch;
  launch.arguments = {"ZEMBROL.CFG"};
  launch.environment["TARVEL_CONSOLE"] = console.SlaveName();
  launch.environment["TERM"] = "xterm";
  link.Prepare(launch);
  // The sysop's terminal is read all along, as a terminal emulator would.
  Caller sysop(console.Master(), false);
  std::atomic<bool> done = false;
  std::thread watcher([&] {
    while (!done) sysop.ReadFor(50);
  });
  DoorProcess door(folder.Path(), launch);
  ASSERT_TRUE(door.Started() && link.Connect());
  Caller caller(link.CallerFd(), true);
  EXPECT_TRUE(caller.WaitFor(kCursorRequest, kDoorMs));
  caller.SendRaw(kTelnetAgrees);
  caller.Type(kCursorReply);
  EXPECT_EQ(door.Wait(kDoorMs), 0);
  caller.ReadFor(200);
  done = true;
  watcher.join();
  EXPECT_EQ(caller.Data(), kCursorRequest);
  EXPECT_NE(sysop.Wire().find("JANE CALLER"), std::string::npos);
  EXPECT_TRUE(SameTerminalSettings(console.SlaveSettings(), consoleBefore));
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkRun,
    ::testing::Values("StdioPty", "DevicePty", "InheritedSocket",
                      "InheritedSocketRaw", "InheritedSocketRelay",
                      "TcpConnection", "TcpConnectionTelnet"),
    [](const auto& info) { return info.param; });

}  // namespace
