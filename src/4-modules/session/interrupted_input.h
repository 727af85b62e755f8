// SPDX-License-Identifier: MIT
// What the sysop's break-ins (the chat on F10, the shell on F5) keep of the
// input they interrupt: the local screen as it stood, the kit's cursor and
// the text typed so far. Afterwards the caller's screen is painted again
// from the copy and the input goes on where it was.
#pragma once

#include <cstdint>
#include <string>

#include "scrsave/screen_save.h"

namespace tarvel {
struct Door;
}  // namespace tarvel

namespace session {
struct InterruptedInput {
  scrsave::ScreenBuffer screen{};
  std::int16_t cursorRow = 1;
  std::int16_t cursorColumn = 1;
  std::string inputText;
};

// Copies display page 0 with the fast copy, then the cursor and InputText.
void SaveInterruptedInput(tarvel::Door& door, InterruptedInput& saved);
// Resends the saved screen to both screens, puts both cursors back where
// they stood and gives InputText its text again.
void ResumeInterruptedInput(tarvel::Door& door, const InterruptedInput& saved);

}  // namespace session
