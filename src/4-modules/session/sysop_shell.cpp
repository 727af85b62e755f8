// SPDX-License-Identifier: MIT
// The sysop shell, opened by F5 from inside any GetInput: the caller is told
// that the sysop has left, the sysop's terminal is handed to the command
// interpreter ($SHELL, else /bin/sh) until it ends, and the caller's screen
// is painted again afterwards. Nothing watches the line while the shell
// runs, and the time spent there is not given back to the caller.
//
// Without a sysop at a real terminal there is nowhere to run a shell, so
// F5 does nothing then. The shell is only ever given the sysop's own
// terminal: a console that cannot name it gets no shell, since the door's
// inherited standard streams may be the caller's link.
#include "display/send_text.h"
#include "session/input.h"
#include "session/interrupted_input.h"
#include "session/prompts.h"
#include "tarvel/door.h"
#include "tarvel/door_clock.h"
#include "tarvel/errors.h"

namespace session {

void SysopShell(tarvel::Door& door) {
  tarvel::UnderTrap(door, tarvel::Module::kTarvel, [&] {
    tarvel::DoorState& s = door.state;
    dosio::LocalConsole& console = door.pc.console;
    dosio::VideoMemory& video = door.pc.video;
    if (!console.Interactive() || !console.TerminalHandle().Present()) return;

    InterruptedInput interrupted;
    SaveInterruptedInput(door, interrupted);

    display::SendNewLines(door, 1);
    display::SendText(door, "Sysop has exited to DOS ...",
                      {.foreground = 12, .lineEnd = 1});
    display::SendNewLines(door, 1);
    video.SetWindow(1, dosio::kScreenRows);
    video.ClearWindow();

    // The painter lets go of the terminal while the shell owns it and
    // paints the whole screen again when it takes it back.
    tarvel::BeforeWait(door);
    console.Suspend();
    door.pc.dos.RunShell(console.TerminalHandle());
    console.Resume();

    video.ClearWindow();
    s.LastActivitySeconds = tarvel::SecondsSinceMidnight(door.runClock);
    display::ClearScreen(door);
    display::SendNewLines(door, 2);
    display::SendText(door, "I'm back. Thanks for waiting!",
                      {.foreground = 11, .lineEnd = 1, .centre = 1});
    session::WaitForEnter(door);
    ResumeInterruptedInput(door, interrupted);
  });
}

}  // namespace session
