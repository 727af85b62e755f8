// SPDX-License-Identifier: MIT
// The table of curses_library.h with ncursesw and terminfo linked in, for
// the statically linked door. Its link asks for DosioLinkedCurses, which
// takes this file and the libraries' archives into the program; every
// other program leaves it in the floor's archive and loads the library.
#include "dosio/curses_library.h"

// After curses_library.h, which chooses curses.h's form.
#include <ncursesw/term.h>

extern "C" const dosio::Curses* DosioLinkedCurses() {
  // Constant, so a program that is not position independent holds it ready
  // in its read-only data.
  static constexpr dosio::Curses kLinked = [] {
    dosio::Curses curses;
#define DOSIO_CURSES_LINK(name) curses.name = &::name;
    DOSIO_CURSES_FUNCTIONS(DOSIO_CURSES_LINK)
    DOSIO_CURSES_VARIABLES(DOSIO_CURSES_LINK)
    DOSIO_TERMINFO_FUNCTIONS(DOSIO_CURSES_LINK)
#undef DOSIO_CURSES_LINK
    return curses;
  }();
  return &kLinked;
}
