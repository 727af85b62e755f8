// SPDX-License-Identifier: MIT
// Tests of the sysop's shell.
#include <gtest/gtest.h>

#include <string>

#include "caller_session.h"
#include "display/send_text.h"
#include "dosio/clock.h"
#include "dosio/console.h"
#include "session/input.h"
#include "session/start_door.h"
#include "test_door.h"

namespace session {
namespace {

using fakes::ClockMs;

const std::string kF5 = dosio::ExtendedKey(dosio::scan::kF5);

// The caller types "xy" after "Command? ", then "z" and Enter. With `f5`,
// the sysop presses F5 in between, the shell runs for ten minutes and the
// caller answers its closing prompt.
std::string Session(fakes::TestDoor& t, bool f5) {
  fakes::PrepareRemoteCaller(t);
  display::SendText(t.door, "Main menu", {.foreground = 13, .row = 2});
  t.serial.Type("xy", ClockMs(10, 0, 1));
  if (f5) t.console.Key(kF5, ClockMs(10, 0, 2));
  std::int64_t back = f5 ? ClockMs(10, 10, 2) : ClockMs(10, 0, 2);
  if (f5) t.serial.Type("\r", back + 1000);  // the closing prompt
  t.serial.Type("z\r", back + 2000);
  int code = t.RunToEnd([&] {
    GetInput(t.door,
             {.prompt = "Command? ", .promptRow = 7, .promptColumn = 1});
  });
  EXPECT_EQ(code, -1) << "the door ended during the input";
  return t.door.state.InputText;
}

TEST(SysopShell, ShellOnTheSysopsTerminalThenTheScreenComesBack) {
  fakes::TestDoor reference;
  ASSERT_EQ(Session(reference, false), "xyz");

  fakes::TestDoor t;
  t.console.interactive = true;
  t.console.terminal = serial::HostHandle::OfDescriptor(7);
  struct InShell {
    int suspends = -1;
    int resumes = -1;
    std::string screen;
    int windowBottom = 0;
    std::size_t sentBefore = 0;
  } inShell;
  t.dos.onShell = [&] {
    inShell.suspends = t.console.suspends;
    inShell.resumes = t.console.resumes;
    inShell.screen = t.ScreenText();
    inShell.windowBottom = t.video.WindowBottom();
    inShell.sentBefore = t.serial.sent.size();
    t.clock.Advance(10 * 60 * 1000);  // the sysop's ten minutes at DOS
  };
  std::int32_t activityWhenBack = -1;
  t.serial.onSend = [&](std::string_view bytes) {
    if (bytes.find("I'm back") != std::string_view::npos)
      activityWhenBack = t.door.state.LastActivitySeconds;
  };
  EXPECT_EQ(Session(t, true), "xyz");

  ASSERT_EQ(t.dos.shells, 1);
  EXPECT_EQ(t.dos.shellTerminal, t.console.terminal);
  EXPECT_EQ(inShell.suspends, 1);
  EXPECT_EQ(inShell.resumes, 0);
  EXPECT_EQ(t.console.resumes, 1);
  // The local screen was whole and empty for the shell.
  EXPECT_EQ(inShell.windowBottom, 25);
  EXPECT_EQ(inShell.screen.find_first_not_of(" \n"), std::string::npos)
      << inShell.screen;

  const std::string& sent = t.serial.sent;
  std::size_t exited = sent.find(
      "\r\n\x1b[8;1f\x1b[1;31;40mSysop has exited to DOS ...\x1b[0m"
      "\r\n\r\n");
  ASSERT_NE(exited, std::string::npos) << sent;
  EXPECT_LT(exited, inShell.sentBefore);
  // After the shell: cleared, two rows down, centred in light cyan.
  std::size_t back = sent.find(
      "\x1b[2J\x1b[H\r\n\r\n"
      "\x1b[3;25f\x1b[1;36;40mI'm back. Thanks for waiting!\x1b[0m\r\n",
      inShell.sentBefore);
  ASSERT_NE(back, std::string::npos) << sent;
  // The ten minutes at DOS do not count as the caller's idle time.
  EXPECT_EQ(activityWhenBack, (10 * 60 + 10) * 60 + 2);

  dosio::VideoMemory caller = fakes::CallerScreen(t.serial);
  EXPECT_TRUE(
      fakes::SameDoorRows(caller, fakes::CallerScreen(reference.serial)))
      << fakes::DoorRows(caller);
  EXPECT_TRUE(fakes::SameDoorRows(t.video, reference.video))
      << fakes::DoorRows(t.video);
  EXPECT_EQ(t.door.state.CursorRow, reference.door.state.CursorRow);
  EXPECT_EQ(t.door.state.CursorColumn, reference.door.state.CursorColumn);
}

// Without a sysop at a terminal of the door's own, F5 does nothing.
TEST(SysopShell, NothingWithoutTheSysopsTerminal) {
  struct Case {
    bool interactive;
    serial::HostHandle terminal;
  };
  const serial::HostHandle seven = serial::HostHandle::OfDescriptor(7);
  for (const Case& c : {Case{false, {}}, Case{false, seven}, Case{true, {}}}) {
    fakes::TestDoor t;
    fakes::PrepareRemoteCaller(t);
    t.console.interactive = c.interactive;
    t.console.terminal = c.terminal;
    tarvel::DoorState& s = t.door.state;
    s.CursorRow = 9;
    s.CursorColumn = 14;
    s.InputText = "typed";
    std::string screen = t.ScreenText();
    SysopShell(t.door);
    EXPECT_EQ(t.dos.shells, 0);
    EXPECT_EQ(t.console.suspends, 0);
    EXPECT_TRUE(t.serial.sends.empty());
    EXPECT_EQ(t.ScreenText(), screen);
    EXPECT_EQ(s.CursorRow, 9);
    EXPECT_EQ(s.CursorColumn, 14);
    EXPECT_EQ(s.InputText, "typed");
  }
}

}  // namespace
}  // namespace session
