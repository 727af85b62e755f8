// The sysop's console's table of curses_library.h: the linked one of the
// statically linked door, or the system's libncursesw loaded when a
// console starts.
#include "dosio/curses_library.h"

#include <dlfcn.h>

namespace dosio {
namespace {

// The library's name as the door was built against it (its soname).
#ifndef DOSIO_NCURSESW_SONAME
#define DOSIO_NCURSESW_SONAME "libncursesw.so.6"
#endif

// One name looked up in the loaded library (terminfo's through it, as
// libncursesw needs libtinfo): a function's or a variable's address.
template <typename Address>
bool LookUp(void* handle, const char* name, Address& into) {
  void* found = dlsym(handle, name);
  if (found == nullptr) return false;
  into = reinterpret_cast<Address>(found);
  return true;
}

}  // namespace

std::unique_ptr<CursesLibrary> CursesLibrary::Open() {
  std::unique_ptr<CursesLibrary> library(new CursesLibrary);
  if (DosioLinkedCurses != nullptr) {
    library->curses_ = *DosioLinkedCurses();
    return library;
  }
  // Bound at once, so no look-up happens later in the middle of a paint,
  // and kept to itself: its names are not the door's.
  library->handle_ = dlopen(DOSIO_NCURSESW_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (library->handle_ == nullptr) return nullptr;
  Curses& curses = library->curses_;
#define DOSIO_CURSES_LOOK_UP(name) \
  if (!LookUp(library->handle_, #name, curses.name)) return nullptr;
  DOSIO_CURSES_FUNCTIONS(DOSIO_CURSES_LOOK_UP)
  DOSIO_CURSES_VARIABLES(DOSIO_CURSES_LOOK_UP)
  DOSIO_TERMINFO_FUNCTIONS(DOSIO_CURSES_LOOK_UP)
#undef DOSIO_CURSES_LOOK_UP
  return library;
}

CursesLibrary::~CursesLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

}  // namespace dosio
