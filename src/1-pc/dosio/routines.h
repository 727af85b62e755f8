// SPDX-License-Identifier: MIT
// Small screen and DOS routines of the kit: the two file tests, banner
// letters from the PC's 8 x 8 font, attribute packing, the BIOS backspace,
// the screen-page copy, whole-second delays, the DOS version and the exit
// code. They work on the services of the emulated PC alone.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "dosio/platform.h"
#include "dosio/video.h"

namespace dosio {

// 0 when a file or directory of that name exists; -1 when not or when the
// name is empty. The name may end with a NUL, which is not part of it.
int FileExistsByAttributes(Platform& pc, const std::string& name);
// -1 when the file can be opened for reading; 0 when not or when empty.
// Only the first 79 characters of the name count.
int FileCanBeOpened(Platform& pc, const std::string& name);
// Draws text in letters 8 cells high and 8 wide of `fill` (its first
// character; the full block 219 when empty) with `attribute`.
void DrawBigText(Platform& pc, const std::string& text, const std::string& fill,
                 int row, int column, int attribute);
void MakeAttribute(int foreground, int background, int& attribute);
void SplitAttribute(int& foreground, int& background, int attribute);
// Blanks the cell before the BIOS cursor and answers its row and column.
void BackspaceCursor(Platform& pc, int& row, int& column);
// The cells of the text screen, character in the low byte, attribute in
// the high byte.
using ScreenPage = std::array<std::uint16_t, kScreenCells>;

// Copies the cells of the text screen into the buffer.
void CopyScreenPage(Platform& pc, ScreenPage& buffer);
// Waits `count` seconds of 18 timer ticks each (the count taken unsigned).
void DelaySeconds(Platform& pc, int count);
// As DelaySeconds, but a key at the local keyboard ends the wait early
// (the key is taken).
void DelaySecondsOrKey(Platform& pc, int count);
void GetDosVersion(Platform& pc, int& major, int& minor);
void SetExitCode(Platform& pc, int code);

// The 8 x 8 glyphs of characters 0 to 127, top row first, highest bit left.
extern const std::array<std::array<std::uint8_t, 8>, 128> kFont8x8;

}  // namespace dosio
