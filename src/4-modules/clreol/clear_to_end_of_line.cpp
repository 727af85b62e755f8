// SPDX-License-Identifier: MIT
// ClearToEndOfLine: the rest of the cursor's row blanked on both screens.
#include "clreol/clear_to_end_of_line.h"

#include "display/send_text.h"
#include "dosio/video.h"
#include "tarvel/carrier_watch.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"

namespace clreol {

void ClearToEndOfLine(tarvel::Door& door, int row, int column, int background) {
  tarvel::UnderTrap(door, tarvel::Module::kClrEol, [&] {
    if (row < 1 || row > dosio::kWindowRows || column < 1 ||
        column > dosio::kScreenColumns)
      return;
    tarvel::DoorState& s = door.state;
    std::string foregroundPiece, backgroundPiece;
    display::BuildAnsiColour(door, 15, background, foregroundPiece,
                             backgroundPiece);
    std::string erase = foregroundPiece + backgroundPiece + "\x1b[0K";
    if (s.LocalDisplay == -1) {
      // The PC wrote the erase as a line, and its line end on row 23 went
      // on to row 24 without scrolling; the console here scrolls inside
      // the window, so the line end is left out: the cursor is placed
      // again below either way.
      door.pc.video.Locate(row, column);
      door.pc.cons.Write(erase);
    }
    if (s.LocalMode == 0) {
      display::SendText(door, "",
                        {.foreground = 0, .row = row, .column = column});
      tarvel::SerialSend(door, erase);
    }
    display::SendText(
        door, "",
        {.foreground = 0, .row = s.CursorRow, .column = s.CursorColumn});
    door.pc.video.Locate(s.CursorRow, s.CursorColumn);
  });
}

}  // namespace clreol
