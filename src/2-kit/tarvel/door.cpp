// SPDX-License-Identifier: MIT
// The Door context's own procedures: the wait between input passes and the
// end of the program.
#include "tarvel/door.h"

#include "tarvel/errors.h"

namespace tarvel {

Door::Door(dosio::Platform platform)
    : pc(platform), runClock(platform.clock), link(platform.serial) {}

void WaitForActivity(Door& door) {
  BeforeWait(door);
  door.pc.console.Present(door.pc.video);
  serial::HostHandle ready[2] = {door.pc.console.KeyHandle(),
                                 door.state.LocalMode == 0
                                     ? door.pc.serial.ReadHandle()
                                     : serial::HostHandle{}};
  int ms = static_cast<int>(1000 - (door.runClock.Ms() % 1000 + 1000) % 1000);
  door.pc.clock.Wait(ms, ready);
}

void EndProgram(Door& door, int exitCode) {
  door.pc.console.Present(door.pc.video);
  throw ProgramEnd{exitCode};
}

}  // namespace tarvel
