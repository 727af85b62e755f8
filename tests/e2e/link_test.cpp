// The built door with a real link to the caller, handed over the ways BBSes
// hand callers to doors today: standard input and output on a pty (/FD), a
// pty standing in for a serial device (TARVEL_COM1=/dev/pts/N), an
// inherited socket (fd:<k>) and a TCP connection the door opens itself
// (tcp:<host>:<port>). The test is the caller: a terminal on a pty, a
// telnet client on a socket.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>

#include "run_door.h"
#include "tarvel/line_file.h"

namespace {

using fakes::Caller;
using fakes::DoorLaunch;
using fakes::DoorProcess;
using fakes::PtyPair;
using fakes::ScratchFolder;

const std::string kCursorRequest = "\x1b[6n";
const std::string kCursorReply = "\x1b[12;40R";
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
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// One way of handing the caller to the door.
class Link {
 public:
  virtual ~Link() = default;
  // Arguments after the configuration file's name, environment, descriptors.
  virtual void Prepare(DoorLaunch& launch) = 0;
  // After the door has started: makes the caller's side ready.
  virtual bool Connect() { return true; }
  virtual int CallerFd() const = 0;
  virtual bool Telnet() const = 0;
  // The caller's side hangs up.
  virtual void HangUp() = 0;
  // The terminal the door was given, for its settings; nullptr for a socket.
  virtual const PtyPair* Terminal() const { return nullptr; }
};

// A BBS that runs its doors under a pty on standard input and output.
class StdioPty : public Link {
 public:
  void Prepare(DoorLaunch& launch) override {
    launch.arguments.push_back("/FD");
    launch.stdinFd = pty_.Slave();
    launch.stdoutFd = pty_.Slave();
  }
  int CallerFd() const override { return pty_.Master(); }
  bool Telnet() const override { return false; }
  void HangUp() override { pty_.CloseMaster(); }
  const PtyPair* Terminal() const override { return &pty_; }

 private:
  PtyPair pty_;
};

// A pty standing in for the serial device the door opens by name.
class DevicePty : public Link {
 public:
  void Prepare(DoorLaunch& launch) override {
    launch.environment["TARVEL_COM1"] = pty_.SlaveName();
  }
  int CallerFd() const override { return pty_.Master(); }
  bool Telnet() const override { return false; }
  void HangUp() override { pty_.CloseMaster(); }
  const PtyPair* Terminal() const override { return &pty_; }

 private:
  PtyPair pty_;
};

// A telnet socket the BBS leaves open as descriptor 3.
class InheritedSocket : public Link {
 public:
  InheritedSocket() {
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends_);
  }
  ~InheritedSocket() override {
    HangUp();
    CloseDoorEnd();
  }
  void Prepare(DoorLaunch& launch) override {
    launch.descriptors.emplace_back(ends_[1], 3);
    launch.environment["TARVEL_COM1"] = "fd:3";
  }
  bool Connect() override {
    // Only the door holds its end now, so its end is the connection's end.
    CloseDoorEnd();
    return true;
  }
  int CallerFd() const override { return ends_[0]; }
  bool Telnet() const override { return true; }
  void HangUp() override {
    if (ends_[0] >= 0) ::close(ends_[0]);
    ends_[0] = -1;
  }

 private:
  void CloseDoorEnd() {
    if (ends_[1] >= 0) ::close(ends_[1]);
    ends_[1] = -1;
  }
  int ends_[2] = {-1, -1};
};

// A BBS that waits on a TCP port for the door to connect.
class TcpConnection : public Link {
 public:
  TcpConnection() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 1);
    socklen_t size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }
  ~TcpConnection() override {
    HangUp();
    ::close(listener_);
  }
  void Prepare(DoorLaunch& launch) override {
    launch.environment["TARVEL_COM1"] =
        "tcp:127.0.0.1:" + std::to_string(port_);
  }
  bool Connect() override {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, kDoorMs) != 1) return false;
    connection_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return connection_ >= 0;
  }
  int CallerFd() const override { return connection_; }
  bool Telnet() const override { return true; }
  void HangUp() override {
    if (connection_ >= 0) ::close(connection_);
    connection_ = -1;
  }

 private:
  int listener_ = -1;
  int connection_ = -1;
  int port_ = 0;
};

std::unique_ptr<Link> MakeLink(const std::string& kind) {
  if (kind == "StdioPty") return std::make_unique<StdioPty>();
  if (kind == "DevicePty") return std::make_unique<DevicePty>();
  if (kind == "InheritedSocket") return std::make_unique<InheritedSocket>();
  return std::make_unique<TcpConnection>();
}

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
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
    folder.Write("ZEMBROL.CFG",
                 "DOOR.SYS\r\nLink Test BBS\r\nJoe\r\nSysop\r\n" + limit +
                     "\r\nN\r\n1\r\nVIP\r\nFRIEND\r\nCOSYSOP\r\n");
    dropFileBefore = Inode("DOOR.SYS");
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

  ino_t Inode(const std::string& name) {
    struct stat info {};
    ::stat((folder.Path() / name).c_str(), &info);
    return info.st_ino;
  }

  // What every end of the door leaves: the drop file written back whole
  // (by rename, so a new file) and the terminal as it was (unless the
  // caller hung it up: a pty whose far side is gone is no terminal).
  void ExpectOrderlyEnd(bool terminalRemains = true) {
    EXPECT_NE(Inode("DOOR.SYS"), dropFileBefore) << "DOOR.SYS not written";
    std::vector<std::string> lines =
        tarvel::SplitLines(folder.Read("DOOR.SYS"));
    ASSERT_EQ(lines.size(), 52u);
    EXPECT_EQ(lines[9], "JANE CALLER");
    EXPECT_EQ(lines[47], "100");
    const PtyPair* terminal = link->Terminal();
    if (terminal != nullptr && terminalRemains) {
      EXPECT_TRUE(SameSettings(terminal->SlaveSettings(), terminalBefore))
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
  if (link->Telnet()) {
    EXPECT_TRUE(caller->Wire().starts_with(kTelnetOffers)) << caller->Wire();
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
  folder.Write("ZEMBROL.CFG",
               "DOOR.SYS\r\nLink Test BBS\r\nJoe\r\nSysop\r\n10\r\nN\r\n1\r\n"
               "VIP\r\nFRIEND\r\nCOSYSOP\r\n");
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
  EXPECT_TRUE(SameSettings(console.SlaveSettings(), consoleBefore));
}

INSTANTIATE_TEST_SUITE_P(Links, LinkRun,
                         ::testing::Values("StdioPty", "DevicePty",
                                           "InheritedSocket", "TcpConnection"),
                         [](const auto& info) { return info.param; });

}  // namespace
