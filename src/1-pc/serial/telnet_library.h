// SPDX-License-Identifier: MIT
// libtelnet as the telnet codec uses it: a table of its four functions,
// filled when a link speaks telnet. A door on a pty, a serial port or a raw
// socket never loads libtelnet (nor the zlib that libtelnet needs): see
// serial/loaded_library.h. The statically linked door has it inside: its
// link takes SerialLinkedTelnet (telnet_linked.cpp) from the floor's
// archive, which no other program does.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <memory>

// After <cstdarg> and <cstddef>: libtelnet.h takes va_list and size_t from
// its includer.
#include <libtelnet.h>

#include "serial/loaded_library.h"

namespace serial {

#define SERIAL_TELNET_FUNCTIONS(X) \
  X(telnet_init) X(telnet_free) X(telnet_negotiate) X(telnet_recv)

struct Telnet {
#define SERIAL_TELNET_MEMBER(name) decltype(&::name) name = nullptr;
  SERIAL_TELNET_FUNCTIONS(SERIAL_TELNET_MEMBER)
#undef SERIAL_TELNET_MEMBER
};

// The table with the library it came from.
class TelnetLibrary : public LibraryTable<Telnet> {
 public:
  // nullptr when the library cannot be loaded or lacks a function.
  static std::unique_ptr<TelnetLibrary> Open();

 private:
  friend class LibraryTable<Telnet>;
  TelnetLibrary() = default;
};

}  // namespace serial

// The linked table of the statically linked door; a null address in every
// other program, which loads the library instead.
extern "C" const serial::Telnet* SerialLinkedTelnet() __attribute__((weak));
