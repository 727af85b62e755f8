// SPDX-License-Identifier: MIT
// The telnet codec's table of telnet_library.h: the linked one of the
// statically linked door, or the system's libtelnet loaded for the link.
#include "serial/telnet_library.h"

namespace serial {

// The library's name as the door was built against it (its soname).
#ifndef SERIAL_TELNET_SONAME
#define SERIAL_TELNET_SONAME "libtelnet.so.2"
#endif

std::unique_ptr<TelnetLibrary> TelnetLibrary::Open() {
  return Load<TelnetLibrary>(SerialLinkedTelnet, SERIAL_TELNET_SONAME,
                             [](const LoadedLibrary& loaded, Telnet& telnet) {
#define SERIAL_TELNET_LOOK_UP(name) \
  if (!loaded.Find(#name, telnet.name)) return false;
                               SERIAL_TELNET_FUNCTIONS(SERIAL_TELNET_LOOK_UP)
#undef SERIAL_TELNET_LOOK_UP
                               return true;
                             });
}

}  // namespace serial
