// SPDX-License-Identifier: MIT
// ncursesw and terminfo as the sysop's console uses them: one table of the
// functions and variables it calls, filled only when there is a sysop's
// terminal to paint on. A door without one (a BBS's remote caller, fifty
// waiting nodes) never loads the libraries: their code, their relocated
// tables and the terminal database cost it nothing.
//
// The door linked against the shared libraries loads the system's
// libncursesw (and with it libtinfo) at that moment, through
// serial/loaded_library.h. The statically linked door has them inside: its
// link takes DosioLinkedCurses (the table of the linked functions,
// curses_linked.cpp) from the floor's archive, which no other program does.
#pragma once

#include <memory>

#include "serial/loaded_library.h"

#define NCURSES_NOMACROS
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

// terminfo's terminal, as <ncursesw/term.h> names it (that header defines
// short lower-case names such as lines and columns as macros, so it stays
// out of headers).
struct term;

namespace dosio {

// The functions of the table by name, for the table's members and for
// looking each up in the loaded library.
// clang-format off
#define DOSIO_CURSES_FUNCTIONS(X)                                           \
  X(newterm) X(set_term) X(delscreen) X(endwin) X(def_prog_mode) X(raw)     \
  X(noecho) X(nonl) X(intrflush) X(keypad) X(nodelay) X(scrollok)           \
  X(set_escdelay) X(has_colors) X(start_color) X(assume_default_colors)     \
  X(init_pair) X(key_defined) X(define_key) X(wget_wch) X(setcchar)         \
  X(mvwadd_wchnstr) X(wmove) X(curs_set) X(getmaxy) X(getmaxx) X(wrefresh)      \
  X(clearok) X(beep)
// clang-format on

// The library's variables, by the address of each.
#define DOSIO_CURSES_VARIABLES(X) \
  X(stdscr) X(curscr) X(COLORS) X(COLOR_PAIRS) X(LINES) X(cur_term)

// terminfo's functions, declared in <ncursesw/term.h>, typed here by hand
// (the linked table is checked against the declarations).
#define DOSIO_TERMINFO_FUNCTIONS(X) \
  X(setupterm) X(tigetstr) X(tiparm) X(del_curterm) X(set_curterm)

struct Curses {
#define DOSIO_CURSES_MEMBER(name) decltype(&::name) name = nullptr;
  DOSIO_CURSES_FUNCTIONS(DOSIO_CURSES_MEMBER)
#undef DOSIO_CURSES_MEMBER
  WINDOW** stdscr = nullptr;
  WINDOW** curscr = nullptr;
  int* COLORS = nullptr;
  int* COLOR_PAIRS = nullptr;
  int* LINES = nullptr;
  term** cur_term = nullptr;
  int (*setupterm)(const char*, int, int*) = nullptr;
  char* (*tigetstr)(const char*) = nullptr;
  char* (*tiparm)(const char*, ...) = nullptr;
  int (*del_curterm)(term*) = nullptr;
  term* (*set_curterm)(term*) = nullptr;
};

// The table for one console, with the library it came from (which stays
// loaded for the rest of the run once a console has loaded it).
class CursesLibrary : public serial::LibraryTable<Curses> {
 public:
  // nullptr when the library cannot be loaded or lacks a function.
  static std::unique_ptr<CursesLibrary> Open();

 private:
  friend class serial::LibraryTable<Curses>;
  CursesLibrary() = default;
};

}  // namespace dosio

// The linked table of the statically linked door; a null address in every
// other program, which loads the library instead.
extern "C" const dosio::Curses* DosioLinkedCurses() __attribute__((weak));
