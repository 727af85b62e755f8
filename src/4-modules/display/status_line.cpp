// SPDX-License-Identifier: MIT
// Rows 24 and 25 of the local screen. Both drawings write straight into the
// video memory at fixed columns; nothing here goes to the caller. While they
// draw, the text window is the whole screen; afterwards it is rows 1 to 23
// again, so the door's own output never scrolls the two sysop rows away.
#include "display/status_line.h"

#include <cmath>
#include <string>
#include <string_view>

#include "dosio/clock.h"
#include "dosio/video.h"
#include "registry/drop_files.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"
#include "tarvel/text.h"
#include "tarvel/time_accounting.h"

namespace display {
namespace {

using tarvel::Decimal;
using tarvel::Door;
using tarvel::DoorState;

constexpr int kStatusRow = 24;
constexpr int kLastRow = 25;

// The colours of the sysop rows (foreground, background).
struct Colour {
  int foreground;
  int background;
};
constexpr Colour kBar{0, 7};          // black on light grey
constexpr Colour kNode{14, 4};        // yellow on red
constexpr Colour kBlinkMark{16, 7};   // blinking black on light grey
constexpr Colour kDoorColour{15, 0};  // the door's own text afterwards

std::uint8_t AttributeOf(Colour colour) {
  return dosio::ColourAttribute(colour.foreground, colour.background);
}

// Writes text into the cells from (row, column) on, as a direct write to
// video memory does: a text that passes column 80 goes on at the start of
// the next row, and nothing is written past the last cell of the screen.
// Answers the linear column after the text (above 80 once it ran over).
int Put(dosio::VideoMemory& video, int row, int column, std::string_view text,
        Colour colour) {
  video.PokeText(row, column, text, AttributeOf(colour));
  return column + static_cast<int>(text.size());
}

// A whole number right-aligned in `width` places; a longer number is
// written in full.
std::string RightAligned(std::int64_t value, std::size_t width) {
  std::string digits = Decimal(value);
  return digits.size() >= width
             ? digits
             : std::string(width - digits.size(), ' ') + digits;
}

// A number with a comma before its last three digits, as "#,###" and
// "##,###" write the values they are used for.
std::string WithThousands(std::int64_t value) {
  std::string digits = Decimal(value);
  return digits.substr(0, digits.size() - 3) + "," +
         digits.substr(digits.size() - 3);
}

// The TimesOn field after "Times On=": each width of format for its range,
// and below 10 the plain number output (a blank or the sign in front, one
// blank after).
std::string TimesOnText(std::int64_t timesOn) {
  if (timesOn > 999) return WithThousands(timesOn);
  if (timesOn > 9) return Decimal(timesOn);
  return tarvel::PrintForm(timesOn);
}

// A minute count at the right end of a row: "####" from column 70 above
// 999, "###" from column 71 otherwise.
int MinutesColumn(std::int64_t minutes) { return minutes > 999 ? 70 : 71; }
std::string MinutesText(std::int64_t minutes) {
  return RightAligned(minutes, minutes > 999 ? 4 : 3);
}

// The formats that carry the sysop's next-call mark show it and the Alt-N
// and Alt-X keys.
bool HasNextCallMark(const DoorState& s) {
  return registry::CarriesNextCallMark(s.DropFileKind);
}

// The start of both drawings: the whole screen as the window, the cursor
// out of the way, and the two rows blank in black on light grey.
void BeginSysopRows(dosio::VideoMemory& video) {
  video.SetWindow(1, dosio::kScreenRows);
  video.Locate(kStatusRow, 1);
  video.SetCursorVisible(false);
  const std::string blanks(dosio::kScreenColumns, ' ');
  Put(video, kStatusRow, 1, blanks, kBar);
  Put(video, kLastRow, 1, blanks, kBar);
}

// The last step of both: the door's window, colour and cursor back.
void EndSysopRows(Door& door) {
  dosio::VideoMemory& video = door.pc.video;
  video.SetWindow(1, dosio::kWindowRows);
  video.SetColour(kDoorColour.foreground, kDoorColour.background);
  video.Locate(door.state.CursorRow, door.state.CursorColumn);
  video.SetCursorVisible(true);
}

// Row 24, column 1 of both drawings: the node number, with a blank after
// one digit.
std::string NodeText(Door& door) {
  std::int16_t node = door.state.NodeNumber;
  return Decimal(node) + (node < 10 ? " " : "");
}

int PutNode(Door& door) {
  return Put(door.pc.video, kStatusRow, 1, NodeText(door), kNode);
}

// One piece of the status line: its row and colour, its text, and where
// it starts, given where the piece before it on the row ended and its own
// length.
struct StatusPiece {
  int row;
  Colour colour;
  std::string (*text)(Door& door);
  int (*column)(const DoorState& s, int afterPrevious, std::size_t length);
};

template <int kColumn>
int At(const DoorState&, int, std::size_t) {
  return kColumn;
}
int Following(const DoorState&, int afterPrevious, std::size_t) {
  return afterPrevious;
}
// Centred in 79 columns (rounded down), but kept two columns clear of the
// user name before it.
int CentredClearOfName(const DoorState&, int afterPrevious,
                       std::size_t length) {
  int c = static_cast<int>(std::floor((79 - static_cast<double>(length)) / 2));
  return afterPrevious > c ? afterPrevious + 2 : c;
}

constexpr StatusPiece kStatusPieces[] = {
    {kStatusRow, kNode, NodeText, At<1>},
    {kStatusRow, kBar,
     [](Door& door) {
       const DoorState& s = door.state;
       bool errorCorrecting = s.LocalMode == 0 && s.ErrorCorrecting != 0;
       return "(" + s.BaudRate + (errorCorrecting ? "E" : "") + ") " +
              s.UserName;
     },
     Following},
    {kStatusRow, kBar,
     [](Door& door) {
       return door.state.ProgramName + door.state.ProgramVersion;
     },
     CentredClearOfName},
    {kStatusRow, kBar,
     [](Door& door) { return MinutesText(door.state.MinutesUsed); },
     [](const DoorState& s, int, std::size_t) {
       return MinutesColumn(s.MinutesUsed);
     }},
    {kStatusRow, kBlinkMark,
     [](Door& door) {
       return HasNextCallMark(door.state) ? door.state.SysopNextFlag
                                          : std::string();
     },
     At<74>},
    {kStatusRow, kBar, [](Door& door) { return door.state.LogonTimeText; },
     At<75>},
    {kLastRow, kBar,
     [](Door& door) {
       return std::string(door.state.AnsiMode == -1 ? "G" : "A");
     },
     At<1>},
    {kLastRow, kBar,
     [](Door& door) { return "(" + door.state.LastCallDate + ")  "; }, At<3>},
    // Nothing in the door feeds the number inside "Sec(": it is always 0.
    {kLastRow, kBar,
     [](Door& door) { return "Sec(0)=" + Decimal(door.state.SecurityLevel); },
     At<15>},
    {kLastRow, kBar,
     [](Door& door) { return "Times On=" + TimesOnText(door.state.TimesOn); },
     At<27>},
    {kLastRow, kBar,
     [](Door& door) {
       return "  Up:Dn=" + Decimal(door.state.UploadCount) + ":" +
              Decimal(door.state.DownloadCount);
     },
     Following},
    {kLastRow, kBar, [](Door&) { return std::string("HOME=Help"); }, At<60>},
    {kLastRow, kBar,
     [](Door& door) { return MinutesText(door.state.MinutesLeft); },
     [](const DoorState& s, int, std::size_t) {
       return MinutesColumn(s.MinutesLeft);
     }},
    {kLastRow, kBar,
     [](Door& door) { return dosio::TimeText(door.pc.clock).substr(0, 5); },
     At<75>},
};

void DrawStatusLine(Door& door) {
  dosio::VideoMemory& video = door.pc.video;
  BeginSysopRows(video);
  int row = 0;
  int afterPrevious = 1;
  for (const StatusPiece& piece : kStatusPieces) {
    if (piece.row != row) afterPrevious = 1;
    row = piece.row;
    std::string text = piece.text(door);
    afterPrevious =
        Put(video, row, piece.column(door.state, afterPrevious, text.size()),
            text, piece.colour);
  }
  EndSysopRows(door);
}

// The arrows of the PC character set: up, down and right (left is EscChar).
constexpr char kArrowUp = 24;
constexpr char kArrowDown = 25;
constexpr char kArrowRight = 26;

void DrawHelpPage(Door& door, std::string_view functionKeys) {
  DoorState& s = door.state;
  dosio::VideoMemory& video = door.pc.video;
  BeginSysopRows(video);

  int next = PutNode(door);
  std::string keys;
  if (HasNextCallMark(s)) {
    keys = std::string("ALT-N = NEXT   ALT-X = DOS    ") + kArrowUp +
           " = Time+   " + kArrowDown + " = Time-   " + kArrowRight +
           " = Level+   " + s.EscChar + " = Level-";
  } else {
    keys = std::string(" ") + kArrowUp + " = Add Time     " + kArrowDown +
           " = Subtract Time     " + kArrowRight + " = Add Level     " +
           s.EscChar + " = Subtract Level ";
  }
  Put(video, kStatusRow, next, keys, kBar);
  // The key list is too long for the one column left on row 24.
  Put(video, kLastRow, 1, functionKeys, kBar);

  EndSysopRows(door);
}

}  // namespace

void ShowStatusLine(Door& door) {
  tarvel::UnderTrap(door, tarvel::Module::kDisplay, [&] {
    tarvel::UpdateTimeAccounting(door);
    if (door.state.LocalDisplay != -1) return;
    door.state.HelpPageShown = 0;
    DrawStatusLine(door);
  });
}

void ToggleSysopHelp(Door& door, std::string_view functionKeys) {
  tarvel::UnderTrap(door, tarvel::Module::kDisplay, [&] {
    DoorState& s = door.state;
    if (s.HelpPageShown == 0) {
      s.HelpPageShown = 1;
      if (s.LocalDisplay == -1) DrawHelpPage(door, functionKeys);
    } else if (s.HelpPageShown == 1) {
      s.HelpPageShown = 0;
      if (s.LocalDisplay == -1) ShowStatusLine(door);
    }
  });
}

}  // namespace display
