// SPDX-License-Identifier: MIT
// Showing a text or ANSI screen file to the caller and on the local screen.
// DisplayTextFile pages a plain file 21 lines at a time and sends a file
// that moves the cursor whole; DisplayFileBlocks sends any file in blocks of
// 256 bytes until a key stops it. The file's bytes go out as they stand
// (CP437, the file's own escape sequences): nothing is interpreted or
// translated on the way. The local copy is written to the CONS: device.
//
// A screen file is read as a stream, a piece at a time, so the door's
// memory stays bounded whatever the file's size, and between two pieces the
// door still answers the caller's hang-up and the BBS's signals.
#include "session/file_display.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "display/send_text.h"
#include "dosio/routines.h"
#include "dosio/video.h"
#include "session/prompts.h"
#include "tarvel/carrier_watch.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"
#include "tarvel/line_file.h"
#include "tarvel/text.h"

namespace session {
namespace {

using tarvel::Door;
using tarvel::DoorState;

// Places of the module's run-time errors.
enum Place { kReadTextFile = 360, kReadBlockSize = 361, kReadBlock = 362 };

constexpr int kPageLines = 21;
constexpr std::int64_t kBlockSize = 256;
// How much of a screen file is read at a time.
constexpr std::size_t kReadPiece = 64 * 1024;
// A page for the caller goes out in one send up to this size, and in sends
// of about this size beyond it (a page of very long lines).
constexpr std::size_t kLargestSend = 64 * 1024;

// A line that holds one of these, in either case, moves the cursor, so the
// file is a screen that only makes sense sent whole: cursor up, down, right,
// left, and save-cursor.
constexpr std::string_view kCursorMoveFinals{"ABCDSabcds"};

// Where the first CR or LF of the text stands, or npos: two searches for
// one byte each, where a search for either looks at the pair at every byte.
std::size_t LineEnd(std::string_view text) {
  std::size_t cr = text.find('\r');
  std::size_t lf = text.substr(0, cr).find('\n');
  return lf != std::string_view::npos ? lf : cr;
}

// The lines of a file read a piece at a time, split exactly as the line
// files are (tarvel::SplitLineViews): a line ends at CR, LF or CR LF, a
// Ctrl-Z ends the file, and text after the last line end is a line of its
// own. A line comes as one or more pieces, the last of them marked as its
// end; a piece is a view into the stream's buffer, good until the next
// call. No line is ever held whole, so a file without a line end costs no
// more than one piece.
class LineStream {
 public:
  LineStream(tarvel::Door& door, std::unique_ptr<dosio::FileReader> reader)
      : door_(door),
        reader_(std::move(reader)),
        room_(std::make_unique_for_overwrite<char[]>(kReadPiece)) {}

  // The rest of the piece read last, or the next piece when it is used up,
  // as it stands (its line ends in it); false once the file has ended.
  // For a search that does not look at lines.
  bool NextBytes(std::string_view& bytes) {
    if (at_ == buffer_.size() && !Refill()) return false;
    bytes = buffer_.substr(at_);
    at_ = buffer_.size();
    return true;
  }

  // The next piece; false once the file has ended.
  bool Next(std::string_view& piece, bool& lineEnds) {
    for (;;) {
      if (at_ == buffer_.size() && !Refill()) {
        // The end of the file ends a line that has begun.
        if (!lineBegun_) return false;
        lineBegun_ = false;
        piece = {};
        lineEnds = true;
        return true;
      }
      std::string_view rest(buffer_.data() + at_, buffer_.size() - at_);
      if (skipLineFeed_) {
        skipLineFeed_ = false;
        if (rest.front() == '\n') {
          ++at_;
          continue;
        }
      }
      std::size_t stop = LineEnd(rest);
      if (stop == std::string_view::npos) {
        at_ = buffer_.size();
        lineBegun_ = true;
        piece = rest;
        lineEnds = false;
        return true;
      }
      skipLineFeed_ = rest[stop] == '\r';
      at_ += stop + 1;
      lineBegun_ = false;
      piece = rest.substr(0, stop);
      lineEnds = true;
      return true;
    }
  }

 private:
  // Reads the next piece of the file; false at its end (or its Ctrl-Z).
  bool Refill() {
    buffer_ = {};
    at_ = 0;
    if (ended_) return false;
    // Between two reads: a hang-up or a signal ends the door here.
    tarvel::TakeHangUp(door_);
    std::size_t got = 0;
    tarvel::Check(reader_->ReadInto(room_.get(), kReadPiece, got),
                  kReadTextFile);
    buffer_ = std::string_view(room_.get(), got);
    std::size_t end = buffer_.find('\x1a');
    if (end != std::string_view::npos) {
      buffer_ = buffer_.substr(0, end);
      ended_ = true;
    }
    if (buffer_.empty()) ended_ = true;
    return !buffer_.empty();
  }

  tarvel::Door& door_;
  std::unique_ptr<dosio::FileReader> reader_;
  // The room a piece is read into, taken once and not cleared (the read
  // fills what is used of it), and the piece read into it.
  std::unique_ptr<char[]> room_;
  std::string_view buffer_;
  std::size_t at_ = 0;
  bool ended_ = false;
  bool lineBegun_ = false;
  bool skipLineFeed_ = false;
};

LineStream OpenLines(tarvel::Door& door, const std::string& name) {
  std::unique_ptr<dosio::FileReader> reader;
  tarvel::Check(door.pc.disk.OpenReader(name, reader), kReadTextFile, name);
  return LineStream(door, std::move(reader));
}

// The cursor-move finals as a table over the byte values, looked up at
// every ESC "[" of a file.
constexpr std::array<bool, 256> kCursorMoveFinal = [] {
  std::array<bool, 256> finals{};
  for (char c : kCursorMoveFinals) finals[static_cast<unsigned char>(c)] = true;
  return finals;
}();

// Finds ESC "[" and a cursor-move final, across the pieces the file comes
// in. The three bytes stand together, so they lie within one line: the
// search goes over the file's bytes as they are, without splitting them into
// lines, one search from each ESC to the next.
class CursorMoveSearch {
 public:
  bool Found() const { return found_; }
  void Take(std::string_view piece) {
    for (std::size_t at = 0; at < piece.size(); ++at) {
      // Plain text up to the next ESC says nothing: skipped in one search.
      if (state_ == kPlain) {
        at = piece.find('\x1b', at);
        if (at == std::string_view::npos) break;
      }
      char c = piece[at];
      if (state_ == kAfterBracket &&
          kCursorMoveFinal[static_cast<unsigned char>(c)]) {
        found_ = true;
        return;
      }
      state_ = c == '\x1b'                          ? kAfterEscape
               : state_ == kAfterEscape && c == '[' ? kAfterBracket
                                                    : kPlain;
    }
  }

 private:
  enum State { kPlain, kAfterEscape, kAfterBracket };
  State state_ = kPlain;
  bool found_ = false;
};

// The first pass: whether any line of the file moves the cursor. It reads
// up to the first such line.
bool MovesCursor(tarvel::Door& door, const std::string& name) {
  LineStream lines = OpenLines(door, name);
  CursorMoveSearch search;
  std::string_view bytes;
  while (!search.Found() && lines.NextBytes(bytes)) search.Take(bytes);
  return search.Found();
}

void ReportMissingFile(tarvel::Door& door) {
  tarvel::DoorState& s = door.state;
  display::SendNewLines(door, 1);
  display::SendText(door, "File not found!",
                    {.foreground = 12,
                     .bell = 1,
                     .row = s.CursorRow,
                     .column = s.CursorColumn,
                     .lineEnd = 1,
                     .centre = 1});
  dosio::DelaySeconds(door.pc, 2);
}

// The file joined into one text without its line ends, to the local screen
// as one line and to the caller followed by a NUL, a piece at a time.
void SendWhole(tarvel::Door& door, const std::string& name) {
  tarvel::DoorState& s = door.state;
  LineStream lines = OpenLines(door, name);
  std::size_t count = 0;
  std::string_view piece;
  bool lineEnds = false;
  while (lines.Next(piece, lineEnds)) {
    if (lineEnds) ++count;
    if (piece.empty()) continue;
    if (s.LocalDisplay == -1) door.pc.cons.Write(piece);
    if (s.LocalMode == 0) tarvel::SerialSend(door, piece);
  }
  if (s.LocalDisplay == -1) door.pc.cons.WriteLine("");
  if (s.LocalMode == 0) tarvel::SerialSend(door, std::string_view("\0", 1));
  // The kit's cursor stays inside the text window, whatever the length.
  s.CursorRow = static_cast<std::int16_t>(
      std::clamp<std::size_t>(count, 1, dosio::kWindowRows));
}

// A page's lines for the caller, gathered so that a page goes out in one
// send rather than one per line; the bytes are the same. A page of very
// long lines goes out in several sends, so the gathering stays bounded.
struct PageForCaller {
  std::string bytes;
  void Add(tarvel::Door& door, std::string_view more) {
    bytes += more;
    if (bytes.size() >= kLargestSend) Send(door);
  }
  void Send(tarvel::Door& door) {
    if (bytes.empty()) return;
    tarvel::SerialSend(door, bytes);
    bytes.clear();
  }
};

// One line of a paged file, taken in the pieces it comes in. Mode 2 places
// each line through SendText and so holds the one line whole; every other
// mode passes each piece on as it comes.
class PagedLine {
 public:
  PagedLine(tarvel::Door& door, int mode, PageForCaller& page)
      : door_(door), mode_(mode), page_(page) {}

  void Take(std::string_view piece, bool lineEnds) {
    tarvel::DoorState& s = door_.state;
    if (mode_ == 2) {
      whole_ += piece;
      if (!lineEnds) return;
      display::SendText(
          door_, whole_,
          {.foreground = 15, .row = s.CursorRow, .column = s.CursorColumn});
      whole_.clear();
      return;
    }
    if (s.LocalDisplay == -1) {
      if (!begun_) door_.pc.video.SetColour(15, 0);
      door_.pc.cons.Write(piece);
      if (lineEnds) door_.pc.cons.Write("\r\n");
    }
    begun_ = !lineEnds;
    if (s.LocalMode == 0) {
      page_.Add(door_, piece);
      if (lineEnds) {
        page_.Add(door_, std::string_view("\0", 1));
        page_.Add(door_, s.NewLine);
      }
    }
  }

 private:
  tarvel::Door& door_;
  int mode_;
  PageForCaller& page_;
  std::string whole_;
  bool begun_ = false;
};

// Sends the lines 21 to a page, asking between pages; E stops it.
void SendPaged(tarvel::Door& door, const std::string& name, int mode) {
  tarvel::DoorState& s = door.state;
  LineStream lines = OpenLines(door, name);
  PageForCaller page;
  PagedLine line(door, mode, page);
  int counter = 1;
  std::string_view piece;
  bool lineEnds = false;
  while (lines.Next(piece, lineEnds)) {
    line.Take(piece, lineEnds);
    if (!lineEnds) continue;
    ++s.CursorRow;
    s.CursorColumn = 1;
    ++counter;
    if (counter == kPageLines + 1) {
      page.Send(door);
      AskContinueOrExit(door);
      if (tarvel::Upper(s.InputText) == "E") return;
      counter = 1;
      display::ClearScreen(door);
    }
  }
  page.Send(door);
}

bool StopKey(int byte) {
  char c = static_cast<char>(byte);
  return c == 'Q' || c == 'q' || c == 'X' || c == 'x' || c == ' ';
}

// The caller stops a block display with Q, X or a blank.
bool CallerStops(tarvel::Door& door) {
  if (door.state.LocalMode != 0) return false;
  return StopKey(tarvel::ReadCallerKey(door));
}

bool SysopStops(dosio::LocalConsole& console) {
  if (!console.KeyWaiting()) return false;
  console.ReadKey();
  return true;
}

void SendBlocks(tarvel::Door& door, const std::string& name) {
  tarvel::DoorState& s = door.state;
  std::int64_t size = 0;
  tarvel::Check(door.pc.disk.FileSize(name, size), kReadBlockSize, name);
  std::int64_t position = 1;  // the first byte is 1
  for (;;) {
    if (position > size) break;
    if (CallerStops(door) || SysopStops(door.pc.console)) break;
    bool last = position + kBlockSize > size;
    std::int64_t length = last ? size - position + 1 : kBlockSize;
    std::string block;
    tarvel::Check(door.pc.disk.ReadAt(name, position - 1,
                                      static_cast<std::size_t>(length), block),
                  kReadBlock, name);
    if (!last) position += kBlockSize;
    if (s.LocalDisplay == -1) door.pc.cons.Write(block);
    if (s.LocalMode == 0) tarvel::SerialSend(door, block);
    if (last) break;
  }
}

// Waits for any local key or the caller's Q, X or blank, sleeping between
// looks. A lost carrier ends the door through the serial component's event.
void WaitForStopKey(tarvel::Door& door) {
  tarvel::DoorState& s = door.state;
  for (;;) {
    if (s.LocalMode == 0 && tarvel::CallerKeyWaiting(door) != 0 &&
        StopKey(tarvel::ReadCallerKey(door)))
      return;
    if (SysopStops(door.pc.console)) return;
    if (s.LocalMode == 0 && tarvel::CallerKeyWaiting(door) != 0) continue;
    tarvel::WaitForActivity(door);
  }
}

}  // namespace

void DisplayTextFile(tarvel::Door& door, std::string& name, int pauseAtEnd,
                     int mode) {
  tarvel::UnderTrap(door, tarvel::Module::kDisplay, [&] {
    name = tarvel::Trim(name);
    if (dosio::FileCanBeOpened(door.pc, name) == 0) {
      ReportMissingFile(door);
      return;
    }
    if (mode == 1) {
      display::ClearScreen(door);
    } else {
      display::SendText(door, "", {.foreground = 15, .row = 1, .column = 1});
    }
    if (MovesCursor(door, name)) {
      SendWhole(door, name);
    } else {
      SendPaged(door, name, mode);
    }
    if (pauseAtEnd == 1) WaitForEnter(door);
  });
}

void DisplayFileBlocks(tarvel::Door& door, std::string& name, int endMode) {
  tarvel::UnderTrap(door, tarvel::Module::kDisplay, [&] {
    name = tarvel::Trim(name);
    if (dosio::FileCanBeOpened(door.pc, name) == 0) {
      ReportMissingFile(door);
      return;
    }
    door.pc.video.SetWindow(1, 25);
    SendBlocks(door, name);
    door.pc.video.SetWindow(1, dosio::kWindowRows);
    if (endMode == 1) WaitForEnter(door);
    if (endMode == 2) WaitForStopKey(door);
  });
}

}  // namespace session
