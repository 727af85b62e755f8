// SPDX-License-Identifier: MIT
// The sysop's terminal through ncurses. The video memory is painted cell by
// cell: each CP437 byte as its Unicode glyph, each attribute as the PC
// colours (eight curses colours, bold for the bright foregrounds, blink for
// bit 7). Nothing else reaches the terminal, so no byte of a drop file or
// of a caller can ever act on it as a control sequence. Keys are decoded
// by terminfo and turned into the key strings of the PC keyboard.
//
// The door paints on the terminal's own screen, never on an alternate one:
// its last screen then stays where it stood when the door ends, on every
// terminal alike, whether the terminal has an alternate screen, has it
// turned off, or has none (the Linux console).
//
// A paint costs what changed: the console keeps the cells it last painted
// and hands curses only the stretches of a row that differ from them.
#include "dosio/ncurses_console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "charset/cp437.h"
#include "dosio/curses_library.h"

namespace dosio {
namespace {

// The rows of the door's own text; the status line takes the two below.

// How long a lone Esc waits for the rest of a key sequence, in ms. Short,
// because the sysop's Esc ends a chat input.
constexpr int kEscapeDelayMs = 25;

// The curses colour of each PC colour 0 to 7 (the PC orders blue first,
// curses red first).
constexpr short kCursesColour[8] = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                    COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                    COLOR_YELLOW, COLOR_WHITE};

// One colour pair per PC foreground and background (0 to 7 each): pair
// foreground x 8 + background. Pair 0, black on black, is curses' default
// pair, set with assume_default_colors.
short PairOf(int foreground, int background) {
  return static_cast<short>(foreground * 8 + background);
}

// Terminal keys and the scan codes the PC keyboard gives for them.
struct ScanKey {
  int curses;
  char scanCode;
};
constexpr ScanKey kScanKeys[] = {
    {KEY_UP, scan::kUp},       {KEY_DOWN, scan::kDown}, {KEY_LEFT, scan::kLeft},
    {KEY_RIGHT, scan::kRight}, {KEY_HOME, scan::kHome}, {KEY_F(1), 0x3B},
    {KEY_F(2), 0x3C},          {KEY_F(3), scan::kF3},   {KEY_F(4), scan::kF4},
    {KEY_F(5), scan::kF5},     {KEY_F(6), 0x40},        {KEY_F(7), scan::kF7},
    {KEY_F(8), scan::kF8},     {KEY_F(9), scan::kF9},   {KEY_F(10), scan::kF10},
};

// Sequences that terminals send for these keys whatever their terminfo
// entry says (normal and application cursor mode, VT220 and Linux console
// function keys); each is added only where terminfo has no meaning for it.
struct KeySequence {
  char text[8];  // in the table, not behind a pointer to relocate
  int curses;
};
constexpr KeySequence kCommonSequences[] = {
    {"\x1b[A", KEY_UP},     {"\x1b[B", KEY_DOWN},    {"\x1b[C", KEY_RIGHT},
    {"\x1b[D", KEY_LEFT},   {"\x1bOA", KEY_UP},      {"\x1bOB", KEY_DOWN},
    {"\x1bOC", KEY_RIGHT},  {"\x1bOD", KEY_LEFT},    {"\x1b[H", KEY_HOME},
    {"\x1bOH", KEY_HOME},   {"\x1b[1~", KEY_HOME},   {"\x1b[7~", KEY_HOME},
    {"\x1bOP", KEY_F(1)},   {"\x1bOQ", KEY_F(2)},    {"\x1bOR", KEY_F(3)},
    {"\x1bOS", KEY_F(4)},   {"\x1b[11~", KEY_F(1)},  {"\x1b[12~", KEY_F(2)},
    {"\x1b[13~", KEY_F(3)}, {"\x1b[14~", KEY_F(4)},  {"\x1b[15~", KEY_F(5)},
    {"\x1b[17~", KEY_F(6)}, {"\x1b[18~", KEY_F(7)},  {"\x1b[19~", KEY_F(8)},
    {"\x1b[20~", KEY_F(9)}, {"\x1b[21~", KEY_F(10)}, {"\x1b[[A", KEY_F(1)},
    {"\x1b[[B", KEY_F(2)},  {"\x1b[[C", KEY_F(3)},   {"\x1b[[D", KEY_F(4)},
    {"\x1b[[E", KEY_F(5)},
};

// The glyphs are painted as UTF-8, which needs a UTF-8 character type: the
// sysop's own locale when it is one, else C.UTF-8.
void UseUtf8Characters() {
  auto utf8 = [] { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; };
  if (utf8()) return;
  if (std::setlocale(LC_CTYPE, "") != nullptr && utf8()) return;
  std::setlocale(LC_CTYPE, "C.UTF-8");
}

// The CP437 byte of a typed character above ASCII, if it has one.
std::optional<char> Cp437Byte(wint_t character) {
  for (int byte = 0x80; byte <= 0xFF; ++byte)
    if (charset::Cp437Glyph(static_cast<std::uint8_t>(byte)) ==
        static_cast<char32_t>(character))
      return static_cast<char>(byte);
  return std::nullopt;
}

class NcursesConsole final : public LocalConsole {
 public:
  NcursesConsole(std::unique_ptr<CursesLibrary> library, int inputFd,
                 int outputFd, std::FILE* input, std::FILE* output,
                 SCREEN* screen)
      : library_(std::move(library)),
        curses_(library_->Functions()),
        inputFd_(inputFd),
        outputFd_(outputFd),
        input_(input),
        output_(output),
        screen_(screen) {
    colour_ = curses_.has_colors() && *curses_.COLORS >= 8;
  }

  ~NcursesConsole() override {
    curses_.set_term(screen_);
    const bool leaving = !suspended_ && !hungUp_;
    if (leaving) ClearStatusRows();
    if (!suspended_) curses_.endwin();
    if (leaving) PlaceCursorBelowText();
    curses_.delscreen(screen_);
    std::fclose(input_);
    std::fclose(output_);
  }

  NcursesConsole(const NcursesConsole&) = delete;
  NcursesConsole& operator=(const NcursesConsole&) = delete;

  std::string ReadKey() override {
    TakeKeys();
    if (keys_.empty()) return "";
    std::string key = keys_.front();
    keys_.pop_front();
    return key;
  }

  bool KeyWaiting() override {
    TakeKeys();
    return !keys_.empty();
  }

  void Present(const VideoMemory& video) override {
    if (suspended_ || hungUp_) return;
    curses_.set_term(screen_);
    bool changed = repaint_ || !painted_ || *painted_ != video.Generation();
    if (changed) {
      if (repaint_) shownValid_ = false;
      Paint(video);
      painted_ = video.Generation();
      repaint_ = false;
      curses_.wrefresh(*curses_.stdscr);
    }
    if (video.Bells() > bellsHeard_) curses_.beep();
    bellsHeard_ = video.Bells();
  }

  serial::HostHandle KeyHandle() const override {
    return serial::HostHandle::OfDescriptor(hungUp_ ? -1 : inputFd_);
  }
  // The terminal for a shell's standard streams: the input descriptor when
  // it is open both ways, else the output one.
  serial::HostHandle TerminalHandle() const override {
    if (hungUp_) return {};
    return serial::HostHandle::OfDescriptor(
        (fcntl(inputFd_, F_GETFL) & O_ACCMODE) == O_RDWR ? inputFd_
                                                         : outputFd_);
  }
  bool Interactive() const override { return true; }

  void Suspend() override {
    if (suspended_) return;
    curses_.set_term(screen_);
    curses_.def_prog_mode();
    curses_.endwin();
    suspended_ = true;
  }

  void Resume() override {
    if (!suspended_) return;
    curses_.set_term(screen_);
    suspended_ = false;
    // The other program has drawn on the terminal: paint every cell anew.
    curses_.clearok(*curses_.curscr, TRUE);
    curses_.wrefresh(*curses_.stdscr);
  }

 private:
  // Reads everything the terminal has sent into the key queue.
  void TakeKeys() {
    if (suspended_ || hungUp_) return;
    curses_.set_term(screen_);
    int kind = 0;
    wint_t character = 0;
    while (Next(kind, character)) {
      if (kind == KEY_CODE_YES) {
        TakeFunctionKey(static_cast<int>(character));
      } else if (character == 27) {
        TakeEscape();
      } else {
        TakeCharacter(character);
      }
    }
    NoticeHangUp();
  }

  // A terminal that has gone (its window closed, the line dropped) stays
  // "readable" for ever; the door must not wake on it again and again.
  // From then on no key comes and nothing is painted; the screen is still
  // kept in the video memory.
  void NoticeHangUp() {
    pollfd terminal{inputFd_, POLLIN, 0};
    if (poll(&terminal, 1, 0) == 1 &&
        (terminal.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
      hungUp_ = true;
  }

  bool Next(int& kind, wint_t& character) {
    if (pushedBack_) {
      kind = pushedBack_->first;
      character = pushedBack_->second;
      pushedBack_.reset();
      return true;
    }
    kind = curses_.wget_wch(*curses_.stdscr, &character);
    return kind != ERR;
  }

  void TakeFunctionKey(int key) {
    if (key == KEY_RESIZE) {
      repaint_ = true;
      return;
    }
    if (key == KEY_BACKSPACE) {
      keys_.push_back("\b");
      return;
    }
    if (key == KEY_ENTER) {
      keys_.push_back("\r");
      return;
    }
    for (const ScanKey& scanKey : kScanKeys)
      if (scanKey.curses == key) {
        keys_.push_back(ExtendedKey(scanKey.scanCode));
        return;
      }
  }

  // Esc alone, or Alt with a letter: terminals send Alt-N as Esc and "n"
  // in one burst, which curses hands over as two characters.
  void TakeEscape() {
    int kind = 0;
    wint_t next = 0;
    if (Next(kind, next)) {
      if (kind == OK && (next == 'n' || next == 'N')) {
        keys_.push_back(ExtendedKey(scan::kAltN));
        return;
      }
      if (kind == OK && (next == 'x' || next == 'X')) {
        keys_.push_back(ExtendedKey(scan::kAltX));
        return;
      }
      pushedBack_.emplace(kind, next);
    }
    keys_.push_back("\x1b");
  }

  void TakeCharacter(wint_t character) {
    if (character == 127 || character == 8) {
      keys_.push_back("\b");
    } else if (character < 128) {
      keys_.push_back(std::string(1, static_cast<char>(character)));
    } else if (std::optional<char> byte = Cp437Byte(character)) {
      keys_.push_back(std::string(1, *byte));
    }
  }

  // The status line's rows are blanked before curses gives the terminal
  // back: only the door's own rows of its last screen stay.
  void ClearStatusRows() {
    const int height = std::min(curses_.getmaxy(*curses_.stdscr), kScreenRows);
    const int width =
        std::min(curses_.getmaxx(*curses_.stdscr), kScreenColumns);
    const Cell blank{};
    for (int row = kWindowRows; row < height; ++row) {
      Cell* shown = &shown_[static_cast<std::size_t>(row) * kScreenColumns];
      for (int column = 0; column < width; ++column) shown[column] = blank;
      PaintStretch(row, 0, width, shown);
    }
    curses_.wrefresh(*curses_.stdscr);
  }

  // Once curses has ended (it leaves the cursor on the bottom row), the
  // cursor goes to the start of the row below the last that holds text, so
  // that what comes after the door follows its last words.
  void PlaceCursorBelowText() {
    const char* address = curses_.tigetstr("cup");
    if (address == nullptr || address == reinterpret_cast<char*>(-1)) return;
    int row = kWindowRows;
    while (row > 0 && BlankRow(row - 1)) --row;
    row = std::min(row, std::max(0, std::min(*curses_.LINES, kScreenRows) - 1));
    std::fputs(curses_.tiparm(address, row, 0), output_);
    std::fflush(output_);
  }

  // Whether a row painted (counted from 0) shows nothing but blanks.
  bool BlankRow(int row) const {
    const Cell* shown = &shown_[static_cast<std::size_t>(row) * kScreenColumns];
    return std::all_of(shown, shown + kScreenColumns, [](const Cell& cell) {
      return charset::Cp437Glyph(cell.character) == U' ';
    });
  }

  // Paints the cells that differ from those last painted: each row's
  // changed stretch, from its first changed cell to its last, in one call.
  void Paint(const VideoMemory& video) {
    // A terminal smaller than the PC screen shows its top left part.
    int height = std::min(curses_.getmaxy(*curses_.stdscr), kScreenRows);
    int width = std::min(curses_.getmaxx(*curses_.stdscr), kScreenColumns);
    for (int row = 0; row < height; ++row) {
      const Cell* cells = video.Row(row + 1);
      Cell* shown = &shown_[static_cast<std::size_t>(row) * kScreenColumns];
      int first = 0;
      int last = width;
      if (shownValid_) {
        if (std::memcmp(cells, shown, sizeof(Cell) * width) == 0) continue;
        while (cells[first] == shown[first]) ++first;
        while (cells[last - 1] == shown[last - 1]) --last;
      }
      std::copy(cells + first, cells + last, shown + first);
      PaintStretch(row, first, last, shown);
    }
    shownValid_ = true;
    int row = video.CursorRow() - 1, column = video.CursorColumn() - 1;
    if (row < height && column < width)
      curses_.wmove(*curses_.stdscr, row, column);
    bool visible = video.CursorVisible();
    if (!cursorVisible_ || *cursorVisible_ != visible) {
      curses_.curs_set(visible ? 1 : 0);
      cursorVisible_ = visible;
    }
  }

  // Hands curses columns first to last - 1 of a row as they now stand in
  // `shown` (the row's cells): each as its glyph in its colours, the
  // stretch in one call that does not move the cursor (so the bottom right
  // cell is written like any other).
  void PaintStretch(int row, int first, int last, const Cell* shown) {
    cchar_t stretch[kScreenColumns];
    for (int column = first; column < last; ++column) {
      const Cell& cell = shown[column];
      wchar_t glyph[2] = {
          static_cast<wchar_t>(charset::Cp437Glyph(cell.character)), L'\0'};
      short pair = 0;
      attr_t attributes = Attributes(cell.attribute, pair);
      curses_.setcchar(&stretch[column - first], glyph, attributes, pair,
                       nullptr);
    }
    curses_.mvwadd_wchnstr(*curses_.stdscr, row, first, stretch, last - first);
  }

  attr_t Attributes(std::uint8_t attribute, short& pair) const {
    int foreground = attribute & 15;
    int background = (attribute >> 4) & 7;
    attr_t attributes = A_NORMAL;
    if (foreground & 8) attributes |= A_BOLD;
    if (attribute & 0x80) attributes |= A_BLINK;
    if (colour_) {
      pair = PairOf(foreground & 7, background);
    } else {
      pair = 0;
      if (background != 0) attributes |= A_REVERSE;
    }
    return attributes;
  }

  std::unique_ptr<CursesLibrary> library_;
  const Curses& curses_;
  int inputFd_;
  int outputFd_;
  std::FILE* input_;
  std::FILE* output_;
  SCREEN* screen_;
  bool colour_ = false;
  bool suspended_ = false;
  bool hungUp_ = false;
  bool repaint_ = false;
  std::optional<std::uint64_t> painted_;
  // The cells as last handed to curses, row 1 first; not yet valid before
  // the first paint and after a resize.
  std::array<Cell, kScreenCells> shown_{};
  bool shownValid_ = false;
  std::optional<bool> cursorVisible_;
  int bellsHeard_ = 0;
  std::deque<std::string> keys_;
  std::optional<std::pair<int, wint_t>> pushedBack_;
};

void SetUpColours(const Curses& curses) {
  if (!curses.has_colors()) return;
  curses.start_color();
  if (*curses.COLORS < 8) return;
  curses.assume_default_colors(COLOR_BLACK, COLOR_BLACK);
  for (int foreground = 0; foreground < 8; ++foreground)
    for (int background = 0; background < 8; ++background) {
      short pair = PairOf(foreground, background);
      if (pair == 0 || pair >= *curses.COLOR_PAIRS) continue;
      curses.init_pair(pair, kCursesColour[foreground],
                       kCursesColour[background]);
    }
}

void AddCommonKeySequences(const Curses& curses) {
  for (const KeySequence& sequence : kCommonSequences)
    if (curses.key_defined(sequence.text) == 0)
      curses.define_key(sequence.text, sequence.curses);
}

// Whether $TERM names a terminal that curses can paint on: known to
// terminfo and with cursor addressing. Asked before newterm, which keeps
// memory it never gives back when it fails.
bool PaintableTerminal(const Curses& curses, int outputFd) {
  term* previous = *curses.cur_term;
  int error = 0;
  if (curses.setupterm(nullptr, outputFd, &error) != OK) return false;
  const char* cursorAddress = curses.tigetstr("cup");
  bool paintable =
      cursorAddress != nullptr && cursorAddress != reinterpret_cast<char*>(-1);
  curses.del_curterm(*curses.cur_term);
  curses.set_curterm(previous);
  return paintable;
}

// Whether a terminfo string is given and not empty.
bool Given(const char* capability) {
  return capability != nullptr && capability != reinterpret_cast<char*>(-1) &&
         *capability != '\0';
}

// Curses enters the terminal's alternate screen (smcup) as it starts and
// leaves it (rmcup) as it ends and around a shell. Both are blanked in the
// terminfo entry curses has loaded, so that it never sends them again; the
// entering that newterm has already queued is sent and undone at once (the
// terminal goes back to its own screen, its cursor where it was), and the
// first paint clears that screen.
void StayOnTheTerminalsOwnScreen(const Curses& curses, std::FILE* output) {
  char* enter = curses.tigetstr("smcup");
  char* leave = curses.tigetstr("rmcup");
  if (Given(enter)) {
    curses.wrefresh(*curses.stdscr);
    if (Given(leave)) {
      // Without terminfo's padding marks ($<5>), which only slow terminals
      // ask for and which are no text to send.
      std::string text;
      for (const char* at = leave; *at != '\0'; ++at) {
        if (at[0] == '$' && at[1] == '<' && std::strchr(at, '>') != nullptr) {
          at = std::strchr(at, '>');
          continue;
        }
        text += *at;
      }
      std::fputs(text.c_str(), output);
      std::fflush(output);
    }
    curses.clearok(*curses.curscr, TRUE);
  }
  if (Given(enter)) enter[0] = '\0';
  if (Given(leave)) leave[0] = '\0';
}

// A private copy of a descriptor as a stream; closing the stream leaves the
// door's own descriptor open. Not inherited by programs the door runs.
std::FILE* StreamOf(int fd, const char* mode) {
  int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return nullptr;
  std::FILE* stream = fdopen(copy, mode);
  if (stream == nullptr) close(copy);
  return stream;
}

}  // namespace

std::unique_ptr<LocalConsole> MakeNcursesConsole(int inputFd, int outputFd) {
  if (isatty(inputFd) != 1 || isatty(outputFd) != 1) return nullptr;
  // Only now, with a terminal to paint on, are ncursesw and terminfo
  // loaded.
  std::unique_ptr<CursesLibrary> library = CursesLibrary::Open();
  if (library == nullptr) return nullptr;
  const Curses& curses = library->Functions();
  if (!PaintableTerminal(curses, outputFd)) return nullptr;
  UseUtf8Characters();
  std::FILE* input = StreamOf(inputFd, "r");
  std::FILE* output = StreamOf(outputFd, "w");
  SCREEN* screen = nullptr;
  if (input != nullptr && output != nullptr)
    screen = curses.newterm(nullptr, output, input);
  if (screen == nullptr) {
    if (input != nullptr) std::fclose(input);
    if (output != nullptr) std::fclose(output);
    return nullptr;
  }
  curses.set_term(screen);
  curses.raw();
  curses.noecho();
  curses.nonl();
  curses.intrflush(*curses.stdscr, FALSE);
  curses.keypad(*curses.stdscr, TRUE);
  curses.nodelay(*curses.stdscr, TRUE);
  curses.scrollok(*curses.stdscr, FALSE);
  curses.set_escdelay(kEscapeDelayMs);
  SetUpColours(curses);
  AddCommonKeySequences(curses);
  StayOnTheTerminalsOwnScreen(curses, output);
  return std::make_unique<NcursesConsole>(std::move(library), inputFd, outputFd,
                                          input, output, screen);
}

}  // namespace dosio
