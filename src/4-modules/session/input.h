// SPDX-License-Identifier: MIT
// The input path: GetInput reads what the caller or the sysop types, with
// its editing, word wrap, time-out and the sysop's function keys.
#pragma once

#include <cstdint>
#include <string>

namespace tarvel {
struct Door;
}  // namespace tarvel

namespace session {
struct InputOptions {
  int maxLength = 0;                // above 0: most characters of the input
  std::int32_t timeoutSeconds = 0;  // 0: none; else "-1" after that many
  int foreground = 10;              // colour of the echo
  int background = 0;
  int returnWhenFull = 0;  // 1: the input ends when it is full
  std::string prompt{};    // shown first, colour codes interpreted
  int promptForeground = 11;
  int promptBackground = 0;
  int promptRow = 0;     // 0 keeps CursorRow
  int promptColumn = 0;  // 0 keeps CursorColumn
  int echo = 1;          // 1: accepted characters are echoed
};

// The one-key input of the prompts and the top-ten offer: at most one
// character, taken at once, the echo in 10 on 0, an empty prompt in 11 on 0
// at the current position; `echo` 1 shows the key.
inline InputOptions OneKeyInput(int echo) {
  return {.maxLength = 1, .returnWhenFull = 1, .echo = echo};
}

// The result is left in door.state.InputText.
void GetInput(tarvel::Door& door, const InputOptions& options);
void TranslateKey(tarvel::Door& door, const std::string& key);
void SysopShell(tarvel::Door& door);

}  // namespace session
