// SPDX-License-Identifier: MIT
// Tests of the host serial component on ptys, pipes and sockets.
#include "serial/host_serial.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "fake_modem.h"
#include "run_door.h"

namespace serial {
namespace {

const std::string kOffers = "\xff\xfb\x01\xff\xfb\x03";  // WILL ECHO, WILL SGA

// The caller's end of a socketpair; the door's end is handed over as fd:<k>.
struct SocketPair {
  SocketPair() {
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  }
  ~SocketPair() {
    CloseCaller();
    ::close(fds[1]);
  }
  int Caller() const { return fds[0]; }
  int Door() const { return fds[1]; }
  void CloseCaller() {
    if (fds[0] >= 0) ::close(fds[0]);
    fds[0] = -1;
  }
  int fds[2] = {-1, -1};
};

struct Pty {
  Pty() {
    char name[128];
    EXPECT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    slaveName = name;
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
  }
  ~Pty() {
    CloseMaster();
    ::close(slave);
  }
  void CloseMaster() {
    if (master >= 0) ::close(master);
    master = -1;
  }
  int master = -1;
  int slave = -1;
  std::string slaveName;
};

// Reads what arrives within `ms`, stopping early once `enough` bytes came.
std::string ReadFor(int fd, int ms, std::size_t enough = SIZE_MAX) {
  std::string got;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (got.size() < enough) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    until - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) break;
    pollfd polled{fd, POLLIN, 0};
    if (::poll(&polled, 1, static_cast<int>(left)) <= 0) break;
    char buffer[65536];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

void WriteAll(int fd, const std::string& bytes) {
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()),
            static_cast<ssize_t>(bytes.size()));
}

// A port with its own environment, opened on port 1 in UART mode.
class Port {
 public:
  explicit Port(std::map<std::string, std::string> variables,
                SystemConsolePaths console = {}, ModemLinesFor modemLines = {})
      : variables_(std::move(variables)),
        port_(
            [this](const std::string& name) -> std::optional<std::string> {
              auto found = variables_.find(name);
              if (found == variables_.end()) return std::nullopt;
              return found->second;
            },
            std::move(console), std::move(modemLines)) {}
  int Open(int fossil = 0, int port = 1) {
    int status = 0;
    port_.Open(port, status, 3, fossil);
    return status;
  }
  // Reads the caller's bytes as the door's input loop would.
  std::string Typed(int ms = 200) {
    std::string got;
    auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      while (port_.ByteWaiting()) got += static_cast<char>(port_.ReadByte());
      pollfd polled{port_.ReadHandle().Descriptor(), POLLIN, 0};
      if (polled.fd < 0) break;
      ::poll(&polled, 1, 10);
    }
    return got;
  }
  HostSerialPort* operator->() { return &port_; }

 private:
  std::map<std::string, std::string> variables_;
  HostSerialPort port_;
};

std::string Fd(int fd) { return "fd:" + std::to_string(fd); }

// The read() calls this process has made (the kernel's count, syscr of
// /proc/self/io) before the one this look costs.
long ReadCalls() {
  int fd = ::open("/proc/self/io", O_RDONLY | O_CLOEXEC);
  char text[512] = {};
  ssize_t got = fd >= 0 ? ::read(fd, text, sizeof text - 1) : -1;
  if (fd >= 0) ::close(fd);
  const char* count = got > 0 ? std::strstr(text, "syscr: ") : nullptr;
  return count ? std::atol(count + 7) : -1;
}

// Waits until the descriptor has something to read.
bool Readable(int fd) {
  pollfd polled{fd, POLLIN, 0};
  return ::poll(&polled, 1, 1000) > 0;
}

TEST(HostSerialSocket, SpeaksTelnetToTheCaller) {
  SocketPair link;
  Port port({{"TARVEL_COM1", Fd(link.Door()) + ":telnet"}});
  port.Open();
  EXPECT_EQ(ReadFor(link.Caller(), 200, kOffers.size()), kOffers);
  // The client answers the offers, asks for a window size report, and types
  // "a", 0xFF, Enter (CR NUL) and Enter (CR LF).
  WriteAll(link.Caller(),
           "\xff\xfd\x01\xff\xfd\x03\xff\xfb\x1f"
           "a\xff\xff" +
               std::string("\r\0", 2) + "\r\n");
  EXPECT_EQ(port.Typed(), "a\xff\r\r");
  EXPECT_EQ(ReadFor(link.Caller(), 200, 3), "\xff\xfe\x1f");  // DONT NAWS
  port->Send(
      std::string("\xff"
                  "ab\xff",
                  4));
  EXPECT_EQ(ReadFor(link.Caller(), 200, 6),
            "\xff\xff"
            "ab\xff\xff");
  EXPECT_FALSE(port->CarrierEventRaised());
  EXPECT_EQ(port->CarrierLost(), 0);
}

// A socket by its plain name: the BBS's relay that did the telnet itself,
// or the caller's own connection that the BBS has set up. The door offers
// nothing and sends bytes as they are unless the peer opens with a telnet
// client's own negotiation; from there on it speaks telnet. What a caller
// types through a relay never switches it.
TEST(HostSerialSocket, PlainSocketSpeaksTelnetOnlyOnceThePeerDoes) {
  struct Case {
    const char* name;
    std::vector<std::string> typed;  // the peer's pieces, in turn
    std::string keys;                // what reaches the door
    std::string answers;             // what the door answers
    std::string wireOfFf;            // the door's 0xFF on the wire
  } cases[] = {
      {"a relay passes decoded bytes, 0xFF among them",
       {"a\xff\xff\xba\r"},
       "a\xff\xff\xba\r",
       "",
       "\xff"},
      {"a client asks for echo",
       {"\xff\xfd\x01"
        "b\r"},
       "b\r",
       "\xff\xfb\x01",
       "\xff\xff"},
      {"a client offers its window size",
       {"\xff\xfb\x1f"
        "d"},
       "d",
       "\xff\xfe\x1f",
       "\xff\xff"},
      {"a negotiation after a key is typed bytes",
       {"c\xff\xfb\x1f"
        "d"},
       "c\xff\xfb\x1f"
       "d",
       "",
       "\xff"},
      {"a command cut after its IAC",
       {"\xff",
        "\xfd\x03"
        "f"},
       "f",
       "\xff\xfb\x03",
       "\xff\xff"},
      {"a negotiation cut before its option",
       {"\xff\xfd",
        "\x01"
        "f"},
       "f",
       "\xff\xfb\x01",
       "\xff\xff"},
      {"a typed IAC WILL 0x31 is keys",
       {"\xff\xfb\x31"},
       "\xff\xfb\x31",
       "",
       "\xff"},
      {"a typed IAC WILL 0x31 typed key by key is keys",
       {"\xff", "\xfb", "\x31", "\xff\xfd\x01"},
       "\xff\xfb\x31\xff\xfd\x01",
       "",
       "\xff"},
      {"an IAC and a data byte cut apart stay data",
       {"g\xff", "h"},
       "g\xffh",
       "",
       "\xff"},
  };
  for (const Case& c : cases) {
    SocketPair link;
    Port port({{"TARVEL_COM1", Fd(link.Door())}});
    port.Open();
    EXPECT_EQ(ReadFor(link.Caller(), 100), "") << c.name << ": an offer";
    std::string keys;
    for (const std::string& piece : c.typed) {
      WriteAll(link.Caller(), piece);
      keys += port.Typed(100);
    }
    EXPECT_EQ(keys, c.keys) << c.name;
    EXPECT_EQ(ReadFor(link.Caller(), 100, c.answers.size()), c.answers)
        << c.name;
    port->Send("\xff");
    EXPECT_EQ(ReadFor(link.Caller(), 200, c.wireOfFf.size()), c.wireOfFf)
        << c.name;
  }
}

// Through Synchronet's socket a caller who types 0xFF and then a byte from
// 0xF0 to 0xFE reaches the door as FF xx, followed by what is typed next:
// each is the caller's keys, and the door stays plain.
TEST(HostSerialSocket, TypedIacAndACommandByteLeaveThePlainSocketPlain) {
  for (int command = 0xF0; command <= 0xFE; ++command) {
    for (bool first : {true, false}) {
      SocketPair link;
      Port port({{"TARVEL_COM1", Fd(link.Door())}});
      port.Open();
      std::string typed = std::string(first ? "" : "x") + "\xff" +
                          static_cast<char>(command) + "A\r";
      WriteAll(link.Caller(), typed);
      EXPECT_EQ(port.Typed(100), typed) << command << " " << first;
      port->Send("\xff");
      EXPECT_EQ(ReadFor(link.Caller(), 200, 1), "\xff") << command;
    }
  }
}

// A caller who sends far more than the door takes: the port holds at most
// its few KiB, the rest waits in the socket, whose full buffer holds the
// caller back; a caller who hangs up behind such a flood is gone at once,
// not after everything queued has been read.
TEST(HostSerialSocket, FloodIsHeldBoundedAndAHangUpBehindItCounts) {
  for (bool telnet : {false, true}) {
    SocketPair link;
    Port port({{"TARVEL_COM1", Fd(link.Door()) + (telnet ? ":telnet" : "")}});
    port.Open();
    ::fcntl(link.Caller(), F_SETFL, O_NONBLOCK);
    const std::string chunk(64 * 1024, 'x');
    std::size_t sent = 0;
    bool pushedBack = false;
    for (int round = 0; round < 200 && !pushedBack; ++round) {
      ssize_t put = ::write(link.Caller(), chunk.data(), chunk.size());
      if (put > 0) sent += static_cast<std::size_t>(put);
      if (put < 0 && errno == EAGAIN) pushedBack = true;
      // The door takes a few bytes now and then.
      for (int i = 0; i < 10 && port->ByteWaiting(); ++i) port->ReadByte();
      EXPECT_LE(port->Held(), HostSerialPort::kInputLimit) << telnet;
    }
    EXPECT_TRUE(pushedBack) << telnet << ": " << sent << " bytes taken";
    link.CloseCaller();
    auto start = std::chrono::steady_clock::now();
    while (port->CarrierLost() == 0 &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
      port->ReadByte();
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(500))
        << telnet;
    EXPECT_EQ(port->CarrierLost(), 1) << telnet;
  }
}

TEST(HostSerialSocket, CallerHangingUpIsTheCarrierGoing) {
  SocketPair link;
  Port port({{"TARVEL_COM1", Fd(link.Door())}});
  port.Open();
  WriteAll(link.Caller(), "bye");
  link.CloseCaller();
  // Nothing of a call that has ended is handed to the door.
  EXPECT_EQ(port->ByteWaiting(), 0);
  EXPECT_TRUE(port->CarrierEventRaised());
  EXPECT_EQ(port->CarrierLost(), 1);
  EXPECT_FALSE(port->ReadHandle().Present());
  port->ClearCarrierEvent();
  // A send to the gone caller returns at once and raises the event again.
  port->Send("anyone?");
  EXPECT_TRUE(port->CarrierEventRaised());
}

TEST(HostSerialSocket, FullLineWaitsAndStillNoticesTheHangUp) {
  SocketPair link;
  Port port({{"TARVEL_COM1", Fd(link.Door())}});
  port.Open();
  // The caller reads nothing, so the socket fills and Send must wait; then
  // the caller hangs up.
  std::thread caller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    link.CloseCaller();
  });
  port->Send(std::string(8 * 1024 * 1024, 'x'));
  caller.join();
  EXPECT_TRUE(port->CarrierEventRaised());
  EXPECT_EQ(port->CarrierLost(), 1);
}

TEST(HostSerialSocket, RefreshKeepsTheConnectionAndTheTelnetState) {
  SocketPair link;
  Port port({{"TARVEL_COM1", Fd(link.Door()) + ":telnet"}});
  port.Open();
  EXPECT_EQ(ReadFor(link.Caller(), 200, kOffers.size()), kOffers);
  port->Close();
  port.Open();
  // No second round of offers, and the link works as before.
  port->Send("still here");
  EXPECT_EQ(ReadFor(link.Caller(), 200, 10), "still here");
}

TEST(HostSerialSocket, DroppingDtrEndsTheCall) {
  SocketPair link;
  Port port({{"TARVEL_COM1", Fd(link.Door())}});
  port.Open();
  ReadFor(link.Caller(), 100, kOffers.size());
  port->SetDtr(0);
  port->SetDtr(1);
  port->Send("ATH1\r\n");
  // The caller's side sees the end of the connection, and nothing after it.
  char byte;
  EXPECT_EQ(::read(link.Caller(), &byte, 1), 0);
  EXPECT_EQ(port->CarrierLost(), 1);
}

TEST(HostSerialCharset, Utf8SendsCp437Glyphs) {
  struct Case {
    const char* charset;
    std::string sent;
    std::string wire;
  } cases[] = {
      {"utf8", "\xc9\xcd\xbb ok", "\u2554\u2550\u2557 ok"},
      {"UTF-8", "\xb0\xb1\xb2\xdb", "\u2591\u2592\u2593\u2588"},
      // 0xFF is a no-break space in CP437: as UTF-8 it holds no IAC.
      {"utf8", "\xff\x1b[0m\r\n", "\u00a0\x1b[0m\r\n"},
      {"cp437", "\xc9\xff", "\xc9\xff\xff"},
  };
  for (const Case& c : cases) {
    SocketPair link;
    Port port({{"TARVEL_COM1", Fd(link.Door()) + ":telnet"},
               {"TARVEL_CHARSET", c.charset}});
    port.Open();
    ReadFor(link.Caller(), 100, kOffers.size());
    port->Send(c.sent);
    EXPECT_EQ(ReadFor(link.Caller(), 200, c.wire.size()), c.wire) << c.charset;
  }
}

TEST(HostSerialCharset, AutoSendsWhatTheDoorLearnt) {
  const std::string kBox = "\xc9\xcd\xbb ok";
  const std::string kBoxUtf8 = "\u2554\u2550\u2557 ok";
  struct Case {
    const char* name;
    std::optional<std::string> charset;
    std::vector<Charset> learnt;  // what the door tells the link, in order
    bool learns;
    std::string wire;
  } cases[] = {
      {"auto, nothing learnt yet", "auto", {}, true, kBox},
      {"auto, a UTF-8 terminal", "auto", {Charset::kUtf8}, true, kBoxUtf8},
      {"auto in capitals", "AUTO", {Charset::kUtf8}, true, kBoxUtf8},
      {"auto, the last word holds",
       "auto",
       {Charset::kUtf8, Charset::kCp437},
       true,
       kBox},
      {"CP437 by default, whatever is learnt",
       std::nullopt,
       {Charset::kUtf8},
       false,
       kBox},
      {"utf8 stays utf8", "utf8", {Charset::kCp437}, false, kBoxUtf8},
  };
  for (const Case& c : cases) {
    SocketPair link;
    std::map<std::string, std::string> variables = {
        {"TARVEL_COM1", Fd(link.Door())}};
    if (c.charset) variables["TARVEL_CHARSET"] = *c.charset;
    Port port(variables);
    port.Open();
    ReadFor(link.Caller(), 100, kOffers.size());
    EXPECT_EQ(port->LearnsCharset(), c.learns) << c.name;
    for (Charset charset : c.learnt) port->UseCharset(charset);
    port->Send(kBox);
    EXPECT_EQ(ReadFor(link.Caller(), 200, c.wire.size()), c.wire) << c.name;
    // The port refresh keeps it.
    port->Close();
    port.Open();
    port->Send(kBox);
    EXPECT_EQ(ReadFor(link.Caller(), 200, c.wire.size()), c.wire) << c.name;
  }
}

TEST(HostSerialCharset, ANewConnectionStartsOnCp437Again) {
  SocketPair first;
  SocketPair second;
  Port port({{"TARVEL_COM1", Fd(first.Door())},
             {"TARVEL_COM2", Fd(second.Door())},
             {"TARVEL_CHARSET", "auto"}});
  port.Open(0, 1);
  ReadFor(first.Caller(), 100, kOffers.size());
  port->UseCharset(Charset::kUtf8);
  port->Close();
  port.Open(0, 2);
  ReadFor(second.Caller(), 100, kOffers.size());
  port->Send("\xdb");
  EXPECT_EQ(ReadFor(second.Caller(), 200, 1), "\xdb");
}

TEST(HostSerialTerminal, DeviceIsRawWhileOpenAndRestoredOnClose) {
  Pty pty;
  termios before;
  ASSERT_EQ(::tcgetattr(pty.slave, &before), 0);
  Port port({{"TARVEL_COM1", pty.slaveName}});
  port.Open();
  termios raw;
  ASSERT_EQ(::tcgetattr(pty.slave, &raw), 0);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  EXPECT_EQ(raw.c_iflag & (ICRNL | ISTRIP), 0u);
  EXPECT_EQ(raw.c_cflag & (CSIZE | PARENB | CSTOPB),
            static_cast<tcflag_t>(CS8));
  // Handshake 3: XON/XOFF and RTS/CTS.
  EXPECT_EQ(raw.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
  EXPECT_NE(raw.c_cflag & CRTSCTS, 0u);
  EXPECT_EQ(::cfgetospeed(&raw), ::cfgetospeed(&before));
  // A terminal is no socket: bytes go as they are, both ways.
  WriteAll(pty.master, "\xff\r");
  EXPECT_EQ(port.Typed(), "\xff\r");
  port->Send("\xff\n");
  EXPECT_EQ(ReadFor(pty.master, 200, 2), "\xff\n");
  port->Close();
  termios after;
  ASSERT_EQ(::tcgetattr(pty.slave, &after), 0);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
}

// The caller's XOFF holds the door's output on a pty: a send waits no
// longer than the door's limit, later sends do not wait at all, and a
// hang-up while the line is held ends the wait at once.
TEST(HostSerialTerminal, HeldOutputWaitsNoLongerThanTheLimit) {
  for (bool hangUp : {false, true}) {
    Pty pty;
    Port port({{"TARVEL_COM1", pty.slaveName}});
    port.Open();
    WriteAll(pty.master, "\x13");  // XOFF, and nothing more
    std::thread caller;
    if (hangUp) {
      caller = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        pty.CloseMaster();
      });
    }
    port->LimitHold(hangUp ? -1 : 300);
    auto start = std::chrono::steady_clock::now();
    port->Send(std::string(1024 * 1024, 'x'));
    auto waited = std::chrono::steady_clock::now() - start;
    if (caller.joinable()) caller.join();
    // The link's clock counts whole milliseconds, so the limit may end up
    // to one millisecond short of the test's finer clock.
    EXPECT_GE(waited, std::chrono::milliseconds(hangUp ? 149 : 299));
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_EQ(port->HeldTooLong(), !hangUp);
    EXPECT_EQ(port->CarrierEventRaised(), hangUp);
    if (hangUp) continue;
    start = std::chrono::steady_clock::now();
    port->Send(std::string(1024 * 1024, 'y'));
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(100));
  }
}

TEST(HostSerialTerminal, PtyHasCarrierUntilItHangsUp) {
  Pty pty;
  Port port({{"TARVEL_COM1", Fd(pty.slave)}});
  port.Open();
  EXPECT_EQ(port->CarrierLost(), 0);
  EXPECT_EQ(port->ByteWaiting(), 0);
  EXPECT_FALSE(port->CarrierEventRaised());
  pty.CloseMaster();
  EXPECT_EQ(port->ByteWaiting(), 0);
  EXPECT_TRUE(port->CarrierEventRaised());
  EXPECT_EQ(port->CarrierLost(), 1);
}

// A serial device with modem lines (a pty standing in for it, with a modem
// of the test's own): the carrier is DCD. While DCD is up the caller is
// there; when it drops the call has ended, as a hang-up, though the device
// is still open. DTR is the modem's line to drop, not the end of the line.
TEST(HostSerialTerminal, ModemDroppingDcdIsTheCarrierGoing) {
  Pty pty;
  fakes::FakeModem modem;
  Port port({{"TARVEL_COM1", pty.slaveName}}, {}, modem.Lines());
  port.Open();
  EXPECT_EQ(port->CarrierLost(), 0);
  EXPECT_GT(modem.reads, 0);
  port->SetDtr(0);
  EXPECT_EQ(modem.bits & TIOCM_DTR, 0);
  EXPECT_EQ(port->CarrierLost(), 0);
  port->SetDtr(1);
  EXPECT_NE(modem.bits & TIOCM_DTR, 0);
  modem.DropCarrier();
  EXPECT_EQ(port->CarrierLost(), 1);
  EXPECT_EQ(port->ByteWaiting(), 0);
  EXPECT_TRUE(port->CarrierEventRaised());
}

TEST(HostSerialTerminal, PassOfTheInputLoopReadsAnEmptyLineOnceUntilAWait) {
  if (ReadCalls() < 0) GTEST_SKIP() << "no read count in /proc/self/io";
  Pty pty;
  Port port({{"TARVEL_COM1", Fd(pty.slave)}});
  port.Open();
  // One pass of the door's input loop: the carrier, the byte, and the last
  // look before it sleeps; answers the read() calls it made.
  int byte = -1;
  auto pass = [&] {
    long before = ReadCalls();
    EXPECT_EQ(port->CarrierLost(), 0);
    byte = port->ReadByte();
    port->ByteWaiting();
    return ReadCalls() - before - 1;
  };
  EXPECT_EQ(pass(), 1);  // the empty line is read once
  EXPECT_EQ(byte, 0);
  EXPECT_EQ(pass(), 0);  // and not again before the door waits
  // A byte typed now waits for the next pass; the wait's poll() tells of
  // it at once.
  WriteAll(pty.master, "x");
  ASSERT_TRUE(Readable(pty.slave));
  EXPECT_EQ(pass(), 0);
  EXPECT_EQ(byte, 0);
  pollfd polled{port->ReadHandle().Descriptor(), POLLIN, 0};
  EXPECT_EQ(::poll(&polled, 1, 0), 1);
  port->BeforeWait();
  EXPECT_EQ(pass(), 2);  // the byte, and the read that found no more
  EXPECT_EQ(byte, 'x');
  // A ByteWaiting of its own always looks: a loop on it sees what comes.
  WriteAll(pty.master, "y");
  ASSERT_TRUE(Readable(pty.slave));
  EXPECT_EQ(port->ByteWaiting(), 1);
  EXPECT_EQ(port->ReadByte(), 'y');
}

TEST(HostSerialTerminal, PtyWithoutDtrEndsTheCallOnDtrDrop) {
  Pty pty;
  Port port({{"TARVEL_COM1", pty.slaveName}});
  port.Open();
  port->SetDtr(0);
  EXPECT_EQ(port->CarrierLost(), 1);
  port->Send("ATH1\r\n");
  EXPECT_EQ(ReadFor(pty.master, 100), "");
}

// A device that is no terminal is a node of the null device made in the
// test's own folder (where the test may make one, as root), never the
// machine's /dev/null.
TEST(HostSerialOpen, FossilAnswersOnlyForAUsableConnection) {
  SocketPair link;
  Pty pty;
  fakes::ScratchFolder folder;
  int unused[2];
  ASSERT_EQ(::pipe(unused), 0);
  ::close(unused[0]);
  ::close(unused[1]);
  int closed = unused[0];
  std::string file = (folder.Path() / "REGULAR").string();
  folder.Write("REGULAR", "");
  int regular = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(regular, 0);
  struct Case {
    std::string name;
    int status;
  };
  std::vector<Case> cases{
      {Fd(link.Door()), kFossilSignature},
      {Fd(pty.slave), kFossilSignature},
      {pty.slaveName, kFossilSignature},
      {Fd(closed), 0},
      {Fd(regular), 0},
      {(folder.Path() / "MISSING/ttyS9").string(), 0},
      {"fd:nonsense", 0},
      {"tcp:127.0.0.1:1", 0},
  };
  std::string device = (folder.Path() / "NULL").string();
  int null = -1;
  if (::mknod(device.c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0) {
    null = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(null, 0);
    cases.push_back({Fd(null), 0});
    cases.push_back({device, 0});
  }
  for (const Case& c : cases) {
    Port port(std::map<std::string, std::string>{{"TARVEL_FOSSIL", c.name}});
    EXPECT_EQ(port.Open(1), c.status) << c.name;
    EXPECT_EQ(port->Problem().empty(), c.status != 0) << c.name;
  }
  if (null >= 0) ::close(null);
  ::close(regular);
  EXPECT_EQ(folder.Read("REGULAR"), "");  // nothing was sent to it
}

// A purge drops what the caller typed before it, both what the port has
// already taken in and what waits on the line, and nothing typed after it:
// on a socket handed over as fd:<k> and on a pty named as the device.
TEST(HostSerialPurge, DropsWhatCameBeforeAndKeepsWhatComesAfter) {
  SocketPair link;
  Pty pty;
  struct Case {
    const char* what;
    std::string name;  // the link's name for TARVEL_COM1
    int caller;        // the caller's end
  } cases[] = {
      {"socket", Fd(link.Door()), link.Caller()},
      {"pty", pty.slaveName, pty.master},
  };
  for (const Case& c : cases) {
    Port port(
        {{"TARVEL_COM1", c.name + (c.name.starts_with("fd:") ? ":raw" : "")}});
    port.Open();
    ASSERT_EQ(port->Problem(), "") << c.what;
    WriteAll(c.caller, "early");
    // The port takes the first bytes in; more wait on the line.
    pollfd polled{port->ReadHandle().Descriptor(), POLLIN, 0};
    ASSERT_EQ(::poll(&polled, 1, 2000), 1) << c.what;
    ASSERT_TRUE(port->ByteWaiting()) << c.what;
    WriteAll(c.caller, "later");
    ASSERT_EQ(::poll(&polled, 1, 2000), 1) << c.what;
    port->PurgeInput();
    EXPECT_FALSE(port->ByteWaiting()) << c.what;
    WriteAll(c.caller, "after");
    EXPECT_EQ(port.Typed(), "after") << c.what;
  }
}

TEST(HostSerialOpen, UartLinkThatCannotBeHadHasNoCarrier) {
  Port port(std::map<std::string, std::string>{
      {"TARVEL_COM2", "/nonexistent/ttyS1"}});
  int irq = 5;
  port->Open(2, irq, 3, 0);
  EXPECT_EQ(irq, 5);  // the IRQ is taken and left alone
  EXPECT_NE(port->Problem().find("/nonexistent/ttyS1"), std::string::npos);
  EXPECT_EQ(port->CarrierLost(), 1);
  port->Send("hello");
  EXPECT_TRUE(port->CarrierEventRaised());
  EXPECT_FALSE(port->ReadHandle().Present());
}

// A pty named as the system's console, by the kernel's list of the
// console's terminals or as the console node itself, is never opened: in
// either mode it is no link (no carrier, no FOSSIL answer), nothing is sent
// to it and its settings stay as they were; the problem names the slip.
TEST(HostSerialOpen, SystemConsoleIsNeverOpenedAsTheLink) {
  Pty pty;
  char list[] = "/tmp/zembrol-console-XXXXXX";
  int fd = ::mkstemp(list);
  ASSERT_GE(fd, 0);
  std::string name = pty.slaveName.substr(std::string("/dev/").size());
  std::string entries = "tty0 " + name + "\n";
  ASSERT_EQ(::write(fd, entries.data(), entries.size()),
            static_cast<ssize_t>(entries.size()));
  ::close(fd);
  termios before;
  ASSERT_EQ(::tcgetattr(pty.slave, &before), 0);
  const SystemConsolePaths consoles[] = {
      {"/nonexistent/console", list, "/dev"},
      {pty.slaveName, "/nonexistent/active", "/dev"},
  };
  for (const SystemConsolePaths& console : consoles) {
    for (int fossil : {0, 1}) {
      Port port(
          {{"TARVEL_COM1", pty.slaveName}, {"TARVEL_FOSSIL", pty.slaveName}},
          console);
      int status = port.Open(fossil);
      if (fossil == 1) {
        EXPECT_EQ(status, 0) << console.consoleNode;
      }
      EXPECT_EQ(port->Problem(), SystemConsoleProblem(pty.slaveName));
      EXPECT_NE(port->Problem().find("/FD"), std::string::npos);
      EXPECT_EQ(port->CarrierLost(), 1);
      port->Send("hello");
      EXPECT_EQ(ReadFor(pty.master, 100, 5), "") << console.consoleNode;
      termios during;
      ASSERT_EQ(::tcgetattr(pty.slave, &during), 0);
      EXPECT_EQ(during.c_lflag, before.c_lflag);
    }
  }
  // The same pty, not named as the console, is a link.
  Port port({{"TARVEL_COM1", pty.slaveName}},
            {"/nonexistent/console", "/nonexistent/active", "/dev"});
  port.Open();
  EXPECT_EQ(port->Problem(), "");
  EXPECT_EQ(port->CarrierLost(), 0);
  ::unlink(list);
}

// A port on the loopback where a BBS waits for the door to connect back.
class BbsListener {
 public:
  BbsListener() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address),
                     sizeof address),
              0);
    EXPECT_EQ(::listen(listener_, 4), 0);
    socklen_t size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }
  ~BbsListener() { ::close(listener_); }
  std::string Name() const { return "tcp:127.0.0.1:" + std::to_string(port_); }
  // The door's connection, or -1 when none came within two seconds.
  int Accept() {
    if (!Pending(2000)) return -1;
    return ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  }
  bool Pending(int ms) {
    pollfd pending{listener_, POLLIN, 0};
    return ::poll(&pending, 1, ms) > 0;
  }

 private:
  int listener_ = -1;
  int port_ = 0;
};

TEST(HostSerialTcp, ConnectsOnceAndReleasesAtTheEnd) {
  // Told to speak telnet, the connect-back link does so as an inherited
  // socket does.
  BbsListener listener;
  int bbs = -1;
  {
    Port port({{"TARVEL_COM3", listener.Name() + ":telnet"}});
    port.Open(0, 3);
    bbs = listener.Accept();
    ASSERT_GE(bbs, 0);
    EXPECT_EQ(ReadFor(bbs, 200, kOffers.size()), kOffers);
    WriteAll(bbs, "hi");
    EXPECT_EQ(port.Typed(), "hi");
    // The port refresh must not make the door call the BBS a second time.
    port->Close();
    port.Open(0, 3);
    EXPECT_FALSE(listener.Pending(100));
    port->Send("\xff");
    EXPECT_EQ(ReadFor(bbs, 200, 2), "\xff\xff");
  }
  // The door's end closes its connection.
  EXPECT_EQ(ReadFor(bbs, 500), "");
  char byte;
  EXPECT_EQ(::read(bbs, &byte, 1), 0);
  ::close(bbs);
}

// A raw link passes bytes as they are both ways: no offers, 0xFF sent once,
// and the caller's 0xFF and what would be telnet commands reach the door.
// The BBSes that wait for the door to connect back decode telnet for their
// callers, so that is how tcp: speaks; an inherited socket can be told so.
TEST(HostSerialRaw, BytesGoAsTheyAreBothWays) {
  const std::string typed = "a\xff\xfb\x01\xff\xff\r\n";
  const std::string sent = "\xba\xff\xba\x1b[2J";
  for (const char* form : {"tcp", "fd:<k>:raw"}) {
    std::string name(form);
    BbsListener listener;
    SocketPair link;
    int bbs = -1;
    std::map<std::string, std::string> environment;
    if (name == "tcp") {
      environment["TARVEL_COM1"] = listener.Name();
    } else {
      environment["TARVEL_COM1"] = Fd(link.Door()) + ":raw";
      bbs = link.Caller();
    }
    Port port(environment);
    port.Open();
    if (bbs < 0) bbs = listener.Accept();
    ASSERT_GE(bbs, 0) << form;
    port->Send(sent);
    EXPECT_EQ(ReadFor(bbs, 300), sent) << form;
    WriteAll(bbs, typed);
    EXPECT_EQ(port.Typed(), typed) << form;
    EXPECT_EQ(ReadFor(bbs, 100), "") << form << ": no answer to a command";
    EXPECT_EQ(port->CarrierLost(), 0) << form;
    if (name == "tcp") ::close(bbs);
  }
}

// Told telnet, a link that is no socket speaks it too (a BBS that bridges
// its caller's telnet connection through a pty or a pipe).
TEST(HostSerialTelnet, NameSaysTelnetOnATerminal) {
  Pty pty;
  Port port({{"TARVEL_COM1", Fd(pty.slave) + ":telnet"}});
  port.Open();
  EXPECT_EQ(ReadFor(pty.master, 200, kOffers.size()), kOffers);
  port->Send("\xff");
  EXPECT_EQ(ReadFor(pty.master, 200, 2), "\xff\xff");
}

// A hang-up signal sent to the thread that runs the door, after a pause.
void SignalLater(int signal, pthread_t thread, int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  pthread_kill(thread, signal);
}

TEST(HostSerialSignals, HangupSignalsAreTheCarrierGoing) {
  for (int signal : {SIGHUP, SIGTERM}) {
    SocketPair link;
    Port port({{"TARVEL_COM1", Fd(link.Door())}});
    port.Open();
    EXPECT_FALSE(port->CarrierEventRaised());
    ::raise(signal);
    // The process lives on; the door hears of it through the event.
    EXPECT_TRUE(port->CarrierEventRaised()) << signal;
    EXPECT_EQ(port->CarrierLost(), 1) << signal;
    EXPECT_EQ(port->ByteWaiting(), 0) << signal;
  }
}

TEST(HostSerialSignals, SignalEndsASendThatWaitsForTheLine) {
  SocketPair link;
  Port port({{"TARVEL_COM1", Fd(link.Door())}});
  port.Open();
  std::thread bbs(SignalLater, SIGHUP, pthread_self(), 150);
  port->Send(std::string(8 * 1024 * 1024, 'x'));
  bbs.join();
  EXPECT_TRUE(port->CarrierEventRaised());
}

TEST(HostSerialSignals, SigpipeIsIgnoredWhileOpen) {
  int pipeFds[2];
  ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
  Pty pty;  // a port only to have the handlers installed
  Port port({{"TARVEL_COM1", Fd(pty.slave)}});
  port.Open();
  ::close(pipeFds[0]);
  // Without the handler this write would end the test program.
  std::unique_ptr<Line> line = Line::Make(pipeFds[1], pipeFds[1], true);
  line->Attach(3);
  EXPECT_FALSE(line->WriteAll("x"));
  EXPECT_TRUE(line->HungUp());
}

TEST(Line, PipeEndOfFileIsAHangUp) {
  int in[2], out[2];
  ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  std::unique_ptr<Line> line = Line::Make(in[0], out[1], true);
  EXPECT_FALSE(line->IsSocket());
  line->Attach(3);
  WriteAll(in[1], "ab");
  std::string got;
  EXPECT_TRUE(line->ReadAvailable(got, 4096));
  EXPECT_EQ(got, "ab");
  EXPECT_TRUE(line->ReadAvailable(got, 4096));  // nothing more, and no waiting
  EXPECT_TRUE(line->WriteAll("cd"));
  EXPECT_EQ(ReadFor(out[0], 100, 2), "cd");
  ::close(in[1]);
  EXPECT_FALSE(line->ReadAvailable(got, 4096));
  EXPECT_TRUE(line->HungUp());
  ::close(out[0]);
}

TEST(Line, DescriptorFlagsAreGivenBack) {
  SocketPair link;
  int before = ::fcntl(link.Door(), F_GETFL);
  ASSERT_EQ(before & O_NONBLOCK, 0);
  {
    std::unique_ptr<Line> line = Line::Make(link.Door(), link.Door(), false);
    line->Attach(3);
    EXPECT_NE(::fcntl(link.Door(), F_GETFL) & O_NONBLOCK, 0);
    line->Detach();
    EXPECT_EQ(::fcntl(link.Door(), F_GETFL), before);
    line->Attach(3);
  }
  // Destroyed while attached: given back, and a handed-over descriptor
  // stays open for its owner.
  EXPECT_EQ(::fcntl(link.Door(), F_GETFL), before);
}

}  // namespace
}  // namespace serial
