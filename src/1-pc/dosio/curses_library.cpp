// SPDX-License-Identifier: MIT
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
  // terminfo's names are found through libncursesw, which needs libtinfo.
  return Load<CursesLibrary>(
      DosioLinkedCurses, DOSIO_NCURSESW_SONAME,
      [](const serial::LoadedLibrary& loaded, Curses& curses) {
#define DOSIO_CURSES_LOOK_UP(name) \
  if (!loaded.Find(#name, curses.name)) return false;
        DOSIO_CURSES_FUNCTIONS(DOSIO_CURSES_LOOK_UP)
        DOSIO_CURSES_VARIABLES(DOSIO_CURSES_LOOK_UP)
        DOSIO_TERMINFO_FUNCTIONS(DOSIO_CURSES_LOOK_UP)
#undef DOSIO_CURSES_LOOK_UP
        return true;
      });
}

}  // namespace dosio
