// SPDX-License-Identifier: MIT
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

#include <cstdlib>
#include <cstring>
#include <map>

#include "fakes.h"
#include "tarvel/command_line.h"

namespace dosio {
namespace {

// The switches the host set-up takes from a command tail.
HostSwitches SwitchesOf(const std::string& tail) {
  tarvel::CommandLine line = tarvel::ParseCommandLine(tail);
  return {.local = line.local, .fossil = line.useFossil == 1};
}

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

bool SameTerminal(int fd, int other) {
  struct stat a, b;
  return ::fstat(fd, &a) == 0 && ::fstat(other, &b) == 0 &&
         a.st_rdev == b.st_rdev;
}

void Release(const SysopTerminal& terminal) {
  if (terminal.owned) ::close(terminal.inputFd);
}

TEST(SysopTerminalChoice, NamedByTarvelConsole) {
  Pty pty;
  char file[] = "/tmp/zembrol-console-XXXXXX";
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
    for (bool local : {false, true}) {
      std::string tail = local ? "ZEMBROL.CFG LOCAL" : "ZEMBROL.CFG";
      SysopTerminal terminal =
          ChooseSysopTerminal(dos, SwitchesOf(tail), local, "");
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
// standard input and output, as under a BBS that runs doors on a pty (the
// caller's). "$PTY" in a value or in `link` stands for that pty's name.
// Answers "none", "stdio" or "tty" (a terminal opened by name).
std::string ChoiceUnderControllingPty(
    std::map<std::string, std::string> environment, const std::string& tail,
    bool localRun, std::string link) {
  Pty pty;
  auto named = [&pty](std::string text) {
    return text == "$PTY" ? pty.slaveName : text;
  };
  for (auto& [name, value] : environment) value = named(value);
  link = named(link);
  int report[2];
  EXPECT_EQ(::pipe(report), 0);
  pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    ::setsid();
    ::ioctl(pty.slave, TIOCSCTTY, 0);
    ::dup2(pty.slave, STDIN_FILENO);
    ::dup2(pty.slave, STDOUT_FILENO);
    fakes::FakeDos dos;
    dos.environment = environment;
    SysopTerminal terminal =
        ChooseSysopTerminal(dos, SwitchesOf(tail), localRun, link);
    const char* answer = terminal.inputFd < 0 ? "none"
                         : terminal.owned     ? "tty"
                                              : "stdio";
    ssize_t ignored = ::write(report[1], answer, std::strlen(answer));
    (void)ignored;
    ::_exit(0);
  }
  ::close(report[1]);
  char buffer[16] = {};
  ssize_t got = ::read(report[0], buffer, sizeof buffer - 1);
  ::close(report[0]);
  ::waitpid(child, nullptr, 0);
  return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : "";
}

// The door's own terminal is the sysop's only when the caller sits at the
// BBS's console; with a remote caller only a terminal named for the sysop
// is, and never one that is the caller's link.
TEST(SysopTerminalChoice, OwnTerminalOnlyInALocalRun) {
  Pty other;
  struct Case {
    const char* what;
    std::map<std::string, std::string> environment;
    std::string tail;
    bool localRun;
    std::string link;
    std::string choice;
  } cases[] = {
      {"LOCAL switch on a terminal",
       {},
       "ZEMBROL.CFG local",
       true,
       "",
       "stdio"},
      {"caller logged on at the BBS's console",
       {},
       "ZEMBROL.CFG",
       true,
       "",
       "stdio"},
      {"UART on a serial port",
       {},
       "ZEMBROL.CFG /5",
       false,
       "/dev/ttyS0",
       "none"},
      {"FOSSIL on standard input and output",
       {},
       "ZEMBROL.CFG /FD",
       false,
       "stdio",
       "none"},
      {"FOSSIL elsewhere",
       {{"TARVEL_FOSSIL", other.slaveName}},
       "ZEMBROL.CFG /FD",
       false,
       other.slaveName,
       "none"},
      {"a port on a socket",
       {{"TARVEL_COM1", "tcp:127.0.0.1:23"}},
       "ZEMBROL.CFG",
       false,
       "tcp:127.0.0.1:23",
       "none"},
      {"a modem BBS in a terminal window names it",
       {{"TARVEL_CONSOLE", "/dev/tty"}},
       "ZEMBROL.CFG",
       false,
       "/dev/ttyS0",
       "tty"},
      {"named, but the controlling terminal is the link on stdio",
       {{"TARVEL_CONSOLE", "/dev/tty"}, {"TARVEL_COM1", "stdio"}},
       "ZEMBROL.CFG",
       false,
       "stdio",
       "none"},
      {"named, but FOSSIL is on stdio",
       {{"TARVEL_CONSOLE", "/dev/tty"}},
       "ZEMBROL.CFG /FD",
       false,
       "stdio",
       "none"},
      {"named, but the link is its descriptor",
       {{"TARVEL_CONSOLE", "/dev/tty"}, {"TARVEL_COM1", "fd:0"}},
       "ZEMBROL.CFG",
       false,
       "fd:0",
       "none"},
      {"named by its own name, and the link by /dev/tty",
       {{"TARVEL_CONSOLE", "$PTY"}, {"TARVEL_COM1", "/dev/tty"}},
       "ZEMBROL.CFG",
       false,
       "/dev/tty",
       "none"},
      {"named, and the link the same device by name",
       {{"TARVEL_CONSOLE", "/dev/tty"}},
       "ZEMBROL.CFG",
       false,
       "$PTY",
       "none"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(
        ChoiceUnderControllingPty(c.environment, c.tail, c.localRun, c.link),
        c.choice)
        << c.what;
}

// A terminal named from the start is given up when the drop file names the
// very same device as the caller's link.
TEST(SysopTerminalChoice, NamedTerminalThatTurnsOutToBeTheLinkIsGivenUp) {
  Pty pty;
  const char* term = std::getenv("TERM");
  std::string savedTerm = term ? term : "";
  ::setenv("TERM", "xterm", 1);
  for (bool sameDevice : {false, true}) {
    fakes::FakeDos dos;
    dos.environment["TARVEL_CONSOLE"] = pty.slaveName;
    HostConsole console(dos, SwitchesOf("ZEMBROL.CFG"));
    EXPECT_TRUE(console.Interactive());
    console.ChooseTerminal(false, sameDevice ? pty.slaveName : "/dev/ttyS0");
    EXPECT_EQ(console.Interactive(), !sameDevice);
    EXPECT_EQ(console.TerminalHandle().Present(), !sameDevice);
  }
  if (term)
    ::setenv("TERM", savedTerm.c_str(), 1);
  else
    ::unsetenv("TERM");
}

}  // namespace
}  // namespace dosio
