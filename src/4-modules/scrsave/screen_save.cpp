// SPDX-License-Identifier: MIT
// The SCRSAVE module: a copy of the local text screen taken before the
// sysop breaks in (chat, shell), and the caller's screen painted again from
// that copy afterwards. The copy is what the local screen showed, so the
// caller gets back rows 1 to 23 exactly as they stood, character for
// character and colour for colour; rows 24 and 25 are the sysop's own and
// never go to the caller.
#include "scrsave/screen_save.h"

#include <string>

#include "display/send_text.h"
#include "dosio/routines.h"
#include "dosio/video.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"

namespace scrsave {
namespace {

using tarvel::Door;

// The caller's part of the screen: rows 1 to 23, the last without a line end.
constexpr int kResentRows = dosio::kWindowRows;
constexpr int kBlinkForeground = 16;  // SplitAttribute's foregrounds from here

struct Colour {
  int foreground = 0;
  int background = 0;
  int blink = 0;
  bool operator==(const Colour&) const = default;
};

Colour ColourOfCell(std::uint16_t cell) {
  Colour colour;
  dosio::SplitAttribute(colour.foreground, colour.background, cell >> 8);
  if (colour.foreground >= kBlinkForeground) {
    colour.blink = 1;
    colour.foreground -= kBlinkForeground;
  }
  return colour;
}

// A stretch of the screen as it stands: no colour codes are interpreted,
// so whatever the screen held goes out unchanged.
void SendRun(Door& door, const std::string& run, const Colour& colour,
             int lineEnd) {
  display::SendText(door, run,
                    {.foreground = colour.foreground,
                     .background = colour.background,
                     .blink = colour.blink,
                     .lineEnd = lineEnd});
}

// The local console wraps a full row at column 80 as the PC's did, and the
// wrap on the window's last row, or the line end after a full row above it,
// scrolls the window; the sends leave the local rows shifted. The rows are
// put back from the copy, so the sysop sees what the caller sees.
void RestoreLocalRows(dosio::VideoMemory& video, const ScreenBuffer& buffer) {
  for (int row = 1; row <= kResentRows; ++row)
    for (int column = 1; column <= dosio::kScreenColumns; ++column) {
      std::uint16_t cell =
          buffer[(row - 1) * dosio::kScreenColumns + (column - 1)];
      video.Poke(row, column, static_cast<std::uint8_t>(cell & 0xFF),
                 static_cast<std::uint8_t>(cell >> 8));
    }
}

}  // namespace

void SaveScreen(Door& door, ScreenBuffer& buffer) {
  tarvel::UnderTrap(door, tarvel::Module::kScrSave,
                    [&] { dosio::CopyScreenPage(door.pc, buffer); });
}

void ResendScreen(Door& door, const ScreenBuffer& buffer) {
  tarvel::UnderTrap(door, tarvel::Module::kScrSave, [&] {
    display::ClearScreen(door);
    std::string run;
    Colour previous;
    dosio::SplitAttribute(previous.foreground, previous.background,
                          buffer[0] >> 8);
    for (int row = 1; row <= kResentRows; ++row) {
      Colour colour;
      for (int column = 1; column <= dosio::kScreenColumns; ++column) {
        std::uint16_t cell =
            buffer[(row - 1) * dosio::kScreenColumns + (column - 1)];
        // Character 0 is sent as it stands, like every other code.
        char character = static_cast<char>(cell & 0xFF);
        colour = ColourOfCell(cell);
        if (colour == previous) {
          run += character;
        } else {
          SendRun(door, run, previous, 0);
          SendRun(door, std::string(1, character), colour, 0);
          run.clear();
        }
        previous = colour;
      }
      SendRun(door, run, colour, row < kResentRows ? 1 : 0);
      run.clear();
    }
    if (door.state.LocalDisplay == -1) RestoreLocalRows(door.pc.video, buffer);
  });
}

}  // namespace scrsave
