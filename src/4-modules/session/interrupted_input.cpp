// SPDX-License-Identifier: MIT
// The caller's screen and input line, kept across a chat or a shell.
#include "session/interrupted_input.h"

#include "display/send_text.h"
#include "tarvel/door.h"

namespace session {

void SaveInterruptedInput(tarvel::Door& door, InterruptedInput& saved) {
  scrsave::SaveScreen(door, saved.screen);
  saved.cursorRow = door.state.CursorRow;
  saved.cursorColumn = door.state.CursorColumn;
  saved.inputText = door.state.InputText;
}

void ResumeInterruptedInput(tarvel::Door& door, const InterruptedInput& saved) {
  tarvel::DoorState& s = door.state;
  scrsave::ResendScreen(door, saved.screen);
  s.CursorRow = saved.cursorRow;
  s.CursorColumn = saved.cursorColumn;
  // An empty text at the saved place moves both cursors there.
  display::SendText(
      door, "",
      {.foreground = 15, .row = s.CursorRow, .column = s.CursorColumn});
  s.InputText = saved.inputText;
}

}  // namespace session
