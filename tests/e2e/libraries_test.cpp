// SPDX-License-Identifier: MIT
// The libraries the built door loads only when it needs them: ncursesw (and
// its terminfo library) for a sysop's terminal, libtelnet (and zlib) for a
// telnet link. A door waiting for its caller on a plain pty with no sysop's
// terminal maps neither, which is most of what fifty waiting nodes save;
// with a sysop's terminal, or on a telnet socket, the door has loaded the
// one it paints or speaks with. The statically linked door has both inside
// and maps no library file at all.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "run_door.h"

namespace {

using fakes::Caller;
using fakes::DoorLaunch;
using fakes::DoorProcess;
using fakes::PtyPair;
using fakes::ScratchFolder;

constexpr int kDoorMs = 15000;

std::string MapsOf(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str();
}

bool Maps(const std::string& maps, const std::string& library) {
  return maps.find("/" + library + ".so") != std::string::npos;
}

TEST(Libraries, LoadedOnlyForTheSysopsTerminalOrATelnetLink) {
  struct Case {
    const char* what;
    bool sysopTerminal;
    bool telnet;
  } cases[] = {
      {"a pty, no sysop's terminal", false, false},
      {"a pty and a sysop's terminal", true, false},
      {"a telnet socket, no sysop's terminal", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    // A denied caller: the door shows the screen and waits at its prompt.
    folder.Write("DOOR.SYS", fakes::DoorSysFor("COM1:", "JANE CALLER", 10, 50));
    folder.Write("ZEMBROL.CFG",
                 "DOOR.SYS\r\nLibrary BBS\r\nJoe\r\nSysop\r\n0\r\nN\r\n1\r\n"
                 "VIP\r\nFRIEND\r\nCOSYSOP\r\n");
    folder.Write("ZEMBROL.ANS", "\x1b[1;31mNo way.\r\n");
    PtyPair link, sysop;
    int ends[2] = {-1, -1};
    DoorLaunch launch;
    launch.arguments = {"ZEMBROL.CFG", "/FD"};
    if (c.telnet) {
      ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
      launch.stdinFd = launch.stdoutFd = ends[1];
    } else {
      launch.stdinFd = launch.stdoutFd = link.Slave();
    }
    if (c.sysopTerminal) {
      launch.environment["TARVEL_CONSOLE"] = sysop.SlaveName();
      launch.environment["TERM"] = "xterm";
    }
    DoorProcess door(folder.Path(), launch);
    if (c.telnet) ::close(ends[1]);
    ASSERT_TRUE(door.Started());
    Caller caller(c.telnet ? ends[0] : link.Master(), c.telnet);
    // The ANSI request comes once the link and the sysop's screen are set
    // up; the answer takes the door on to its screen and prompt.
    ASSERT_TRUE(caller.WaitFor("\x1b[6n", kDoorMs));
    caller.Type("\x1b[24;80R");
    ASSERT_TRUE(caller.WaitFor("to Continue", kDoorMs));
    std::string maps = MapsOf(door.Pid());
    ASSERT_NE(maps, "");
    if (!Maps(maps, "libc")) {
      // The static door: everything inside, no library file mapped.
      EXPECT_FALSE(Maps(maps, "libncursesw"));
      EXPECT_FALSE(Maps(maps, "libtelnet"));
    } else {
      EXPECT_EQ(Maps(maps, "libncursesw"), c.sysopTerminal) << maps;
      EXPECT_EQ(Maps(maps, "libtinfo"), c.sysopTerminal) << maps;
      EXPECT_EQ(Maps(maps, "libtelnet"), c.telnet) << maps;
      EXPECT_EQ(Maps(maps, "libz"), c.telnet) << maps;
    }
    caller.Type("\r");
    EXPECT_EQ(door.Wait(kDoorMs), 0);
    if (c.telnet) ::close(ends[0]);
  }
}

}  // namespace
