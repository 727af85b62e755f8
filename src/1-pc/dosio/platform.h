// SPDX-License-Identifier: MIT
// The emulated PC as the door sees it: one set of references to its
// services. The host assembles it from the real clock, disk, terminal and
// link (dosio/host_pc.h); tests assemble it from fakes. Whoever assembles it
// owns the services; the Door and the procedures only borrow them.
#pragma once

#include "dosio/clock.h"
#include "dosio/cons.h"
#include "dosio/console.h"
#include "dosio/disk.h"
#include "dosio/dos.h"
#include "dosio/journal.h"
#include "dosio/video.h"
#include "serial/serial.h"

namespace dosio {

struct Platform {
  Clock& clock;
  VideoMemory& video;
  // The local screen's console device, with its ANSI driver's state.
  ConsDevice& cons;
  LocalConsole& console;
  Dos& dos;
  Disk& disk;
  serial::SerialPort& serial;
  // Where the sysop reads what a run reported (dosio/journal.h).
  Journal& journal;
};

}  // namespace dosio
