// SPDX-License-Identifier: MIT
// The small screen and DOS routines on the emulated PC's services.
#include "dosio/routines.h"

namespace dosio {

int FileExistsByAttributes(Platform& pc, const std::string& name) {
  std::string path = name.substr(0, name.find('\0'));
  if (path.empty()) return -1;
  return pc.disk.Exists(path) ? 0 : -1;
}

int FileCanBeOpened(Platform& pc, const std::string& name) {
  std::string path = name.substr(0, name.find('\0')).substr(0, 79);
  if (path.empty()) return 0;
  return pc.disk.CanOpen(path) ? -1 : 0;
}

void DrawBigText(Platform& pc, const std::string& text, const std::string& fill,
                 int row, int column, int attribute) {
  if (text.empty()) return;
  std::uint8_t fillCharacter =
      fill.empty() ? 219 : static_cast<std::uint8_t>(fill[0]);
  VideoMemory& video = pc.video;
  for (int r = 0; r < 8; ++r) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      std::uint8_t bits =
          kFont8x8[static_cast<std::uint8_t>(text[i]) & 0x7F][r];
      for (int b = 0; b < 8; ++b) {
        if ((bits & (0x80 >> b)) == 0) continue;
        int cellRow = row + r;
        int cellColumn = column + 8 * static_cast<int>(i) + b;
        if (cellRow < 1 || cellRow > kScreenRows || cellColumn < 1 ||
            cellColumn > kScreenColumns)
          continue;
        video.Locate(cellRow, cellColumn);
        video.Poke(cellRow, cellColumn, fillCharacter,
                   static_cast<std::uint8_t>(attribute));
      }
    }
  }
}

void MakeAttribute(int foreground, int background, int& attribute) {
  attribute = ColourAttribute(foreground, background);
}

void SplitAttribute(int& foreground, int& background, int attribute) {
  foreground = (attribute & 128) ? (attribute & 15) + 16 : attribute & 15;
  background = (attribute / 16) & 7;
}

void BackspaceCursor(Platform& pc, int& row, int& column) {
  VideoMemory& video = pc.video;
  row = video.CursorRow();
  column = video.CursorColumn();
  if (column > 1) {
    --column;
  } else if (row > 1) {
    --row;
    column = kScreenColumns;
  }
  // The BIOS teletype write of the blank keeps the cell's colour in text
  // mode (the current colour would leave a gap of another background in a
  // coloured field) and moves the cursor on again, wrapping at the row's end.
  video.Poke(row, column, ' ', video.At(row, column).attribute);
  if (column < kScreenColumns) {
    video.Locate(row, column + 1);
  } else {
    video.Locate(row, column);
    video.CarriageReturn();
    video.LineFeed();
  }
}

void CopyScreenPage(Platform& pc, ScreenPage& buffer) {
  const auto& cells = pc.video.Cells();
  for (int i = 0; i < kScreenCells; ++i)
    buffer[i] = static_cast<std::uint16_t>(cells[i].character |
                                           (cells[i].attribute << 8));
}

namespace {
// One "second" of the PC: 18 ticks of 54.9 ms.
constexpr int kDelaySecondMs = 989;

void Delay(Platform& pc, int count, bool keyEnds) {
  unsigned seconds = static_cast<std::uint16_t>(count);
  if (seconds == 0) return;
  // What the door sent the caller goes out before it waits (a port that
  // holds nothing, as in a local run, has nothing to do).
  pc.serial.BeforeWait();
  pc.console.Present(pc.video);
  std::int64_t until =
      pc.clock.SteadyMs() + static_cast<std::int64_t>(seconds) * kDelaySecondMs;
  serial::HostHandle ready[1] = {keyEnds ? pc.console.KeyHandle()
                                         : serial::HostHandle{}};
  for (;;) {
    if (keyEnds && pc.console.KeyWaiting()) {
      pc.console.ReadKey();
      return;
    }
    std::int64_t left = until - pc.clock.SteadyMs();
    if (left <= 0) return;
    pc.clock.Wait(static_cast<int>(left), ready);
  }
}
}  // namespace

void DelaySeconds(Platform& pc, int count) { Delay(pc, count, false); }

void DelaySecondsOrKey(Platform& pc, int count) { Delay(pc, count, true); }

void GetDosVersion(Platform& pc, int& major, int& minor) {
  pc.dos.GetVersion(major, minor);
  if (major == 0) {
    major = 1;
    minor = 0;
  }
}

void SetExitCode(Platform& pc, int code) { pc.dos.SetExitCode(code & 0xFF); }

}  // namespace dosio
