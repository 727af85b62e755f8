// SPDX-License-Identifier: MIT
// The table of telnet_library.h with libtelnet linked in, for the
// statically linked door. Its link asks for SerialLinkedTelnet, which takes
// this file and the library's archive (and zlib's) into the program; every
// other program leaves it in the floor's archive and loads the library.
#include "serial/telnet_library.h"

extern "C" const serial::Telnet* SerialLinkedTelnet() {
  // Constant, so a program that is not position independent holds it ready
  // in its read-only data.
  static constexpr serial::Telnet kLinked = [] {
    serial::Telnet telnet;
#define SERIAL_TELNET_LINK(name) telnet.name = &::name;
    SERIAL_TELNET_FUNCTIONS(SERIAL_TELNET_LINK)
#undef SERIAL_TELNET_LINK
    return telnet;
  }();
  return &kLinked;
}
