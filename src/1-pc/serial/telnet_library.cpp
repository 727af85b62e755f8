// The telnet codec's table of telnet_library.h: the linked one of the
// statically linked door, or the system's libtelnet loaded for the link.
#include "serial/telnet_library.h"

namespace serial {

// The library's name as the door was built against it (its soname).
#ifndef SERIAL_TELNET_SONAME
#define SERIAL_TELNET_SONAME "libtelnet.so.2"
#endif

std::unique_ptr<TelnetLibrary> TelnetLibrary::Open() {
  std::unique_ptr<TelnetLibrary> library(new TelnetLibrary);
  if (SerialLinkedTelnet != nullptr) {
    library->telnet_ = *SerialLinkedTelnet();
    return library;
  }
  library->loaded_ = LoadedLibrary::Open(SERIAL_TELNET_SONAME);
  if (library->loaded_ == nullptr) return nullptr;
  Telnet& telnet = library->telnet_;
#define SERIAL_TELNET_LOOK_UP(name) \
  if (!library->loaded_->Find(#name, telnet.name)) return nullptr;
  SERIAL_TELNET_FUNCTIONS(SERIAL_TELNET_LOOK_UP)
#undef SERIAL_TELNET_LOOK_UP
  return library;
}

}  // namespace serial
