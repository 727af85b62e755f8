// Tests of the choice of the sysop's terminal on the host.
#include "dosio/host_pc.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include "fakes.h"
#include "tarvel/command_line.h"

namespace dosio {
namespace {

// The switches the host set-up takes from a command tail.
HostSwitches SwitchesOf(const std::string& tail) {
  tarvel::CommandLine line = tarvel::ParseCommandLine(tail);
  // useFossil is compared with 1, so no other value of it sets the switch.
  return {.local = line.local, .fossil = line.useFossil == 1};
}

// A pseudo-terminal pair that stays open for the life of the object, with the slave's device name
// for code that opens a terminal by path. The constructor uses EXPECT because gtest's ASSERT
// macros cannot be used in one.
struct Pty {
  Pty() {
    char name[128];
    EXPECT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    slaveName = name;
  }
  ~Pty() {
    ::close(master);
    ::close(slave);
  }
  int master = -1;
  int slave = -1;
  std::string slaveName;
};

// Compares the device numbers of the terminals themselves, so two separate opens of one slave
// match; a descriptor that cannot be examined matches nothing.
bool SameTerminal(int fd, int other) {
  struct stat a, b;
  return ::fstat(fd, &a) == 0 && ::fstat(other, &b) == 0 &&
         a.st_rdev == b.st_rdev;
}

// OpenTerminal puts one descriptor in both fields, so a single close is enough. Standard input and
// output come back with owned false and stay open.
void Release(const SysopTerminal& terminal) {
  if (terminal.owned) ::close(terminal.inputFd);
}

TEST(SysopTerminalChoice, NamedByTarvelConsole) {
  Pty pty;
  char file[] = "/tmp/zembrol-console-XXXXXX";
  // mkstemp fills in the X characters in place, so it has to run before the table below copies the
  // name. The result is a file that opens but is no terminal.
  int regular = ::mkstemp(file);
  struct Case {
    std::string value;
    bool terminal;
  } cases[] = {
      {"none", false},       {"NONE", false}, {"", false},
      {pty.slaveName, true}, {file, false},   {"/nonexistent/tty", false},
  };
  for (const Case& c : cases) {
    fakes::FakeDos dos;
    dos.environment["TARVEL_CONSOLE"] = c.value;
    // The named terminal wins in either mode.
    for (const char* tail : {"ZEMBROL.CFG", "ZEMBROL.CFG LOCAL"}) {
      SysopTerminal terminal = ChooseSysopTerminal(dos, SwitchesOf(tail));
      EXPECT_EQ(terminal.inputFd >= 0, c.terminal) << c.value << tail;
      if (c.terminal) {
        EXPECT_TRUE(terminal.owned);
        EXPECT_TRUE(SameTerminal(terminal.inputFd, pty.slave));
      }
      Release(terminal);
    }
  }
  ::close(regular);
  ::unlink(file);
}

// Runs the choice in a child whose controlling terminal is a fresh pty on
// standard input and output, as under a BBS that runs doors on a pty.
// Answers "none", "stdio" or "tty" (the controlling terminal opened).
std::string ChoiceUnderControllingPty(
    const std::map<std::string, std::string>& environment,
    const std::string& tail) {
  // Opened before the fork, so that the child inherits the slave.
  Pty pty;
  int report[2];
  EXPECT_EQ(::pipe(report), 0);
  // The work needs a process of its own: setsid fails in a process group leader, and the test
  // program must keep its own terminal. In the child setsid comes first, because only a session
  // leader without a controlling terminal can take one by TIOCSCTTY.
  pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    ::setsid();
    ::ioctl(pty.slave, TIOCSCTTY, 0);
    ::dup2(pty.slave, STDIN_FILENO);
    ::dup2(pty.slave, STDOUT_FILENO);
    fakes::FakeDos dos;
    dos.environment = environment;
    SysopTerminal terminal = ChooseSysopTerminal(dos, SwitchesOf(tail));
    const char* answer = terminal.inputFd < 0 ? "none"
                         : terminal.owned     ? "tty"
                                              : "stdio";
    // /dev/tty opened: it answers as the controlling terminal does.
    if (terminal.owned && ::tcgetpgrp(terminal.inputFd) == -1) answer = "other";
    // The answer goes without a terminating zero, as the parent uses the count it reads. _exit
    // then ends the child without running the exit handlers or flushing the output buffers copied
    // from the parent.
    ssize_t ignored = ::write(report[1], answer, std::strlen(answer));
    (void)ignored;
    ::_exit(0);
  }
  ::close(report[1]);
  char buffer[16] = {};
  // The parent has closed its own write end, so a child that dies early gives end of file here
  // instead of a hang, and the empty answer matches no expected choice.
  ssize_t got = ::read(report[0], buffer, sizeof buffer - 1);
  ::close(report[0]);
  ::waitpid(child, nullptr, 0);
  return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : "";
}

TEST(SysopTerminalChoice, ControllingTerminalUnlessItCouldBeTheLink) {
  // A second terminal that is not the child's controlling one: a link placed on it leaves /dev/tty
  // free for the sysop.
  Pty other;
  struct Case {
    const char* what;
    std::map<std::string, std::string> environment;
    std::string tail;
    std::string choice;
  } cases[] = {
      {"local mode on a terminal", {}, "ZEMBROL.CFG local", "stdio"},
      {"UART on a serial port", {}, "ZEMBROL.CFG /5", "tty"},
      {"FOSSIL on standard input and output", {}, "ZEMBROL.CFG /FD", "none"},
      {"FOSSIL elsewhere",
       {{"TARVEL_FOSSIL", other.slaveName}},
       "ZEMBROL.CFG /FD",
       "tty"},
      {"a port on stdio", {{"TARVEL_COM2", "stdio"}}, "ZEMBROL.CFG", "none"},
      {"FOSSIL named stdio in UART mode",
       {{"TARVEL_FOSSIL", "stdio"}},
       "ZEMBROL.CFG",
       "none"},
      {"a port on the terminal's descriptor",
       {{"TARVEL_COM1", "fd:0"}},
       "ZEMBROL.CFG",
       "none"},
      {"a port on a socket",
       {{"TARVEL_COM1", "tcp:127.0.0.1:23"}},
       "ZEMBROL.CFG",
       "tty"},
  };
  // With fd:0, descriptor 0 is the child's controlling pty, so the choice is none; a tcp link can
  // never be that terminal, so /dev/tty is opened.
  for (const Case& c : cases)
    EXPECT_EQ(ChoiceUnderControllingPty(c.environment, c.tail), c.choice)
        << c.what;
}

TEST(SysopTerminalChoice, PortNamingTheControllingTerminalsDevice) {
  // The pty's own name, as a BBS might pass it: still the link.
  Pty pty;
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  // Unlike the helper above, this child leaves standard input and output alone, so the link is
  // recognised by comparing the device number of the named path with that of the controlling
  // terminal.
  pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    ::ioctl(pty.slave, TIOCSCTTY, 0);
    fakes::FakeDos dos;
    dos.environment["TARVEL_COM1"] = pty.slaveName;
    SysopTerminal terminal =
        ChooseSysopTerminal(dos, SwitchesOf("ZEMBROL.CFG"));
    char answer = terminal.inputFd < 0 ? 'n' : 'y';
    ssize_t ignored = ::write(report[1], &answer, 1);
    (void)ignored;
    ::_exit(0);
  }
  ::close(report[1]);
  // Starts as neither letter, so a child that ends without writing cannot pass for the answer n.
  char answer = 0;
  EXPECT_EQ(::read(report[0], &answer, 1), 1);
  ::close(report[0]);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(answer, 'n');
}

}  // namespace
}  // namespace dosio
