// Showing a text or ANSI screen file to the caller and on the local screen.
// DisplayTextFile pages a plain file 21 lines at a time and sends a file
// that moves the cursor whole; DisplayFileBlocks sends any file in blocks of
// 256 bytes until a key stops it. The file's bytes go out as they stand
// (CP437, the file's own escape sequences): nothing is interpreted or
// translated on the way. The local copy is written to the CONS: device.
#include "display/file_display.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "display/prompts.h"
#include "display/send_text.h"
#include "dosio/routines.h"
#include "tarvel/carrier_watch.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"
#include "tarvel/line_file.h"
#include "tarvel/text.h"

namespace display {
namespace {

using tarvel::Door;
using tarvel::DoorState;

// Places of the module's run-time errors.
enum Place { kReadTextFile = 360, kReadBlockSize = 361, kReadBlock = 362 };

constexpr int kPageLines = 21;
constexpr std::int64_t kBlockSize = 256;

// A line that holds one of these, in either case, moves the cursor, so the
// file is a screen that only makes sense sent whole: cursor up, down, right,
// left, and save-cursor.
constexpr std::string_view kCursorMoveFinals{"ABCDSabcds"};

bool MovesCursor(const std::vector<std::string_view>& lines) {
  for (std::string_view line : lines) {
    for (std::size_t at = line.find('\x1b'); at != std::string_view::npos;
         at = line.find('\x1b', at + 1)) {
      if (at + 2 < line.size() && line[at + 1] == '[' &&
          kCursorMoveFinals.find(line[at + 2]) != std::string_view::npos)
        return true;
    }
  }
  return false;
}

void ReportMissingFile(Door& door) {
  DoorState& s = door.state;
  SendNewLines(door, 1);
  SendText(door, "File not found!",
           {.foreground = 12,
            .bell = 1,
            .row = s.CursorRow,
            .column = s.CursorColumn,
            .lineEnd = 1,
            .centre = 1});
  dosio::DelaySeconds(door.pc, 2);
}

void SendWhole(Door& door, const std::vector<std::string_view>& lines) {
  DoorState& s = door.state;
  std::size_t size = 1;
  for (std::string_view line : lines) size += line.size();
  std::string joined;
  joined.reserve(size);
  for (std::string_view line : lines) joined += line;
  if (s.LocalDisplay == -1) door.pc.cons.WriteLine(joined);
  joined += '\0';
  if (s.LocalMode == 0) tarvel::SerialSend(door, joined);
  // The kit's cursor stays inside the text window, whatever the length.
  s.CursorRow =
      static_cast<std::int16_t>(std::clamp<std::size_t>(lines.size(), 1, 23));
}

// A page's lines for the caller, gathered so that a page goes out in one
// send rather than one per line; the bytes are the same.
struct PageForCaller {
  std::string bytes;
  void Send(Door& door) {
    if (bytes.empty()) return;
    tarvel::SerialSend(door, bytes);
    bytes.clear();
  }
};

void SendLine(Door& door, std::string_view line, int mode,
              PageForCaller& page) {
  DoorState& s = door.state;
  if (mode == 2) {
    SendText(door, line,
             {.foreground = 15, .row = s.CursorRow, .column = s.CursorColumn});
    return;
  }
  if (s.LocalDisplay == -1) {
    door.pc.video.SetColour(15, 0);
    door.pc.cons.WriteLine(line);
  }
  if (s.LocalMode == 0) {
    page.bytes += line;
    page.bytes += '\0';
    page.bytes += s.NewLine;
  }
}

// Sends the lines 21 to a page, asking between pages; E stops it.
void SendPaged(Door& door, const std::vector<std::string_view>& lines,
               int mode) {
  DoorState& s = door.state;
  PageForCaller page;
  int counter = 1;
  for (std::string_view line : lines) {
    SendLine(door, line, mode, page);
    ++s.CursorRow;
    s.CursorColumn = 1;
    ++counter;
    if (counter == kPageLines + 1) {
      page.Send(door);
      AskContinueOrExit(door);
      if (tarvel::Upper(s.InputText) == "E") return;
      counter = 1;
      ClearScreen(door);
    }
  }
  page.Send(door);
}

bool StopKey(int byte) {
  char c = static_cast<char>(byte);
  return c == 'Q' || c == 'q' || c == 'X' || c == 'x' || c == ' ';
}

// The caller stops a block display with Q, X or a blank.
bool CallerStops(Door& door) {
  if (door.state.LocalMode != 0) return false;
  return StopKey(tarvel::SerialReadByte(door));
}

bool SysopStops(dosio::LocalConsole& console) {
  if (!console.KeyWaiting()) return false;
  console.ReadKey();
  return true;
}

void SendBlocks(Door& door, const std::string& name) {
  DoorState& s = door.state;
  std::int64_t size = 0;
  tarvel::Check(door.pc.disk.FileSize(name, size), kReadBlockSize);
  std::int64_t position = 1;  // the first byte is 1
  for (;;) {
    if (position > size) break;
    if (CallerStops(door) || SysopStops(door.pc.console)) break;
    bool last = position + kBlockSize > size;
    std::int64_t length = last ? size - position + 1 : kBlockSize;
    std::string block;
    tarvel::Check(door.pc.disk.ReadAt(name, position - 1,
                                      static_cast<std::size_t>(length), block),
                  kReadBlock);
    if (!last) position += kBlockSize;
    if (s.LocalDisplay == -1) door.pc.cons.Write(block);
    if (s.LocalMode == 0) tarvel::SerialSend(door, block);
    if (last) break;
  }
}

// Waits for any local key or the caller's Q, X or blank, sleeping between
// looks. A lost carrier ends the door through the serial component's event.
void WaitForStopKey(Door& door) {
  DoorState& s = door.state;
  for (;;) {
    if (s.LocalMode == 0 && tarvel::SerialByteWaiting(door) != 0 &&
        StopKey(tarvel::SerialReadByte(door)))
      return;
    if (SysopStops(door.pc.console)) return;
    if (s.LocalMode == 0 && tarvel::SerialByteWaiting(door) != 0) continue;
    tarvel::WaitForActivity(door);
  }
}

}  // namespace

void DisplayTextFile(Door& door, std::string& name, int pauseAtEnd, int mode) {
  tarvel::UnderTrap(door, tarvel::Module::kDisplay, [&] {
    name = tarvel::Trim(name);
    if (dosio::FileCanBeOpened(door.pc, name) == 0) {
      ReportMissingFile(door);
      return;
    }
    if (mode == 1) {
      ClearScreen(door);
    } else {
      SendText(door, "", {.foreground = 15, .row = 1, .column = 1});
    }
    std::string bytes;
    tarvel::Check(door.pc.disk.ReadFile(name, bytes), kReadTextFile);
    // The lines are views into the file's bytes, which outlive them here.
    std::vector<std::string_view> lines = tarvel::SplitLineViews(bytes);
    if (MovesCursor(lines)) {
      SendWhole(door, lines);
    } else {
      SendPaged(door, lines, mode);
    }
    if (pauseAtEnd == 1) WaitForEnter(door);
  });
}

void DisplayFileBlocks(Door& door, std::string& name, int endMode) {
  tarvel::UnderTrap(door, tarvel::Module::kDisplay, [&] {
    name = tarvel::Trim(name);
    if (dosio::FileCanBeOpened(door.pc, name) == 0) {
      ReportMissingFile(door);
      return;
    }
    door.pc.video.SetWindow(1, 25);
    SendBlocks(door, name);
    door.pc.video.SetWindow(1, 23);
    if (endMode == 1) WaitForEnter(door);
    if (endMode == 2) WaitForStopKey(door);
  });
}

}  // namespace display
