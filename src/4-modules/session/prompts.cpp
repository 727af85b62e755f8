// SPDX-License-Identifier: MIT
// The two one-key prompts on the bottom row of the text window. In ANSI
// mode a prompt is drawn centred on row 23 with its key names blinking,
// erased again after the key, and the kit's cursor goes back to where it
// stood; in plain mode it is indented text. The key is taken by GetInput,
// so the sysop keys and the time checks stay in force while a prompt waits.
#include "session/prompts.h"

#include <cstdint>

#include "clreol/clear_to_end_of_line.h"
#include "display/send_text.h"
#include "dosio/video.h"
#include "session/input.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"

namespace session {
namespace {

using tarvel::Door;
using tarvel::DoorState;

constexpr int kPromptRow = dosio::kWindowRows;

struct Prompt {
  const char* ansiForm;   // colour codes on, light red on black
  const char* plainForm;  // white on black
};
constexpr Prompt kWaitForEnter{" Press (%}ENTER}) to Continue ",
                               "                           "  // 27 blanks
                               " Press (ENTER) to Continue "};
constexpr Prompt kContinueOrExit{
    " Press (%}ENTER}) to Continue or (%}E}) to Exit ",
    "                    "  // 20 blanks
    "Press (ENTER) to Continue or (E) to Exit"};

struct SavedCursor {
  std::int16_t row;
  std::int16_t column;
};

void DrawAnsiForm(tarvel::Door& door, const Prompt& prompt) {
  display::SendText(door, prompt.ansiForm,
                    {.foreground = 12,
                     .row = kPromptRow,
                     .column = 1,
                     .centre = 1,
                     .colourCodes = 1});
}

// One key: at most one character, taken at once and not echoed, the input
// ending without its line end.
void TakeOneKey(tarvel::Door& door) {
  door.state.NoInputLineEnd = 1;
  session::GetInput(door, session::OneKeyInput(0));
}

void EraseAndRestore(tarvel::Door& door, const SavedCursor& saved) {
  clreol::ClearToEndOfLine(door, kPromptRow, 1, 0);
  door.state.CursorRow = saved.row;
  door.state.CursorColumn = saved.column;
}

}  // namespace

void WaitForEnter(tarvel::Door& door) {
  tarvel::UnderTrap(door, tarvel::Module::kDisplay, [&] {
    tarvel::DoorState& s = door.state;
    if (s.CursorRow == kPromptRow) display::SendNewLines(door, 1);
    if (s.AnsiMode == -1) {
      SavedCursor saved{s.CursorRow, s.CursorColumn};
      clreol::ClearToEndOfLine(door, kPromptRow, 1, 0);
      DrawAnsiForm(door, kWaitForEnter);
      TakeOneKey(door);
      EraseAndRestore(door, saved);
    } else {
      if (s.CursorRow < kPromptRow) display::SendNewLines(door, 1);
      display::SendText(door, kWaitForEnter.plainForm, {.foreground = 15});
      TakeOneKey(door);
    }
  });
}

void AskContinueOrExit(tarvel::Door& door) {
  tarvel::UnderTrap(door, tarvel::Module::kDisplay, [&] {
    tarvel::DoorState& s = door.state;
    if (s.CursorRow == kPromptRow) {
      display::SendNewLines(door, 1);
    } else {
      clreol::ClearToEndOfLine(door, kPromptRow, 1, 0);
    }
    if (s.AnsiMode == -1) {
      SavedCursor saved{s.CursorRow, s.CursorColumn};
      DrawAnsiForm(door, kContinueOrExit);
      TakeOneKey(door);
      EraseAndRestore(door, saved);
    } else {
      if (s.CursorRow < kPromptRow) display::SendNewLines(door, 1);
      display::SendText(door, kContinueOrExit.plainForm,
                        {.foreground = 15, .lineEnd = 1});
      TakeOneKey(door);
    }
  });
}

}  // namespace session
