// The sysop's console's table of curses_library.h: the linked one of the
// statically linked door, or the system's libncursesw loaded when a
// console starts.
#include "dosio/curses_library.h"

namespace dosio {

// The library's name as the door was built against it (its soname).
#ifndef DOSIO_NCURSESW_SONAME
#define DOSIO_NCURSESW_SONAME "libncursesw.so.6"
#endif

std::unique_ptr<CursesLibrary> CursesLibrary::Open() {
  std::unique_ptr<CursesLibrary> library(new CursesLibrary);
  if (DosioLinkedCurses != nullptr) {
    library->curses_ = *DosioLinkedCurses();
    return library;
  }
  library->loaded_ = serial::LoadedLibrary::Open(DOSIO_NCURSESW_SONAME);
  if (library->loaded_ == nullptr) return nullptr;
  // terminfo's names are found through libncursesw, which needs libtinfo.
  Curses& curses = library->curses_;
#define DOSIO_CURSES_LOOK_UP(name) \
  if (!library->loaded_->Find(#name, curses.name)) return nullptr;
  DOSIO_CURSES_FUNCTIONS(DOSIO_CURSES_LOOK_UP)
  DOSIO_CURSES_VARIABLES(DOSIO_CURSES_LOOK_UP)
  DOSIO_TERMINFO_FUNCTIONS(DOSIO_CURSES_LOOK_UP)
#undef DOSIO_CURSES_LOOK_UP
  return library;
}

}  // namespace dosio
