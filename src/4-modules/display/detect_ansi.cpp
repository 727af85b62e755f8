// SPDX-License-Identifier: MIT
// Learning whether the caller's terminal answers ANSI: the door asks for the
// cursor position (ESC "[6n") and looks for the "[" of the reply
// ESC "[" row ";" column "R". The wait ends as soon as the whole reply is
// in, so a caller with an ANSI terminal goes on at once; a terminal that
// does not answer is given the full two seconds. Nothing of the reply, nor
// anything typed around it, is left for later input.
//
// When the sysop left the caller's character set to the door
// (TARVEL_CHARSET=auto), an ANSI terminal is then asked which one it takes:
// the door writes one character in its UTF-8 form and asks for the cursor
// again. A UTF-8 terminal shows the two bytes as one character, an 8-bit
// terminal (CP437 or any other one-byte set) as two. The probe is blanked
// again at once and never reaches the local screen.
#include "display/detect_ansi.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "dosio/video.h"
#include "serial/cursor_reports.h"
#include "tarvel/carrier_watch.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"

namespace display {
namespace {

using tarvel::Door;

// The question for the cursor's position, ESC "[6n".
constexpr std::string_view kCursorRequest = "\x1b[6n";

// Two of the PC's seconds, 18 timer ticks each.
constexpr std::int64_t kAnswerWaitMs = 2 * 989;

// The probe: the pound sign in UTF-8. Its bytes are two printable
// characters in CP437 ("┬ú") and in the ISO 8859 and Windows sets ("Â£"),
// neither a control (0xA3 is above the C1 controls 0x80 to 0x9F); to a
// UTF-8 terminal it is one character of one cell, not one of the East Asian
// "ambiguous" width that some terminals show in two.
constexpr std::string_view kProbe = "\xc2\xa3";
constexpr int kProbeBytes = static_cast<int>(kProbe.size());

// Follows the received bytes for a whole cursor-position reply, and for a
// "[" anywhere among them: the second byte of a reply, which is all the
// detection asks of a terminal.
class ReplyWatch {
 public:
  void Take(int byte) {
    if (byte == '[') sawBracket_ = true;
    if (reply_.Take(static_cast<char>(byte)) == Fit::kWhole) complete_ = true;
  }
  bool SawBracket() const { return sawBracket_; }
  bool Complete() const { return complete_; }
  // The reply's row and column; meaningful once it is complete.
  int Row() const { return reply_.Row(); }
  int Column() const { return reply_.Column(); }
  // Where in a reply the watch stopped.
  const serial::CursorReportParser& Reply() const { return reply_; }

 private:
  using Fit = serial::CursorReportParser::Fit;
  serial::CursorReportParser reply_;
  bool sawBracket_ = false;
  bool complete_ = false;
};

// Reads what has arrived until the reply is complete or the answer time is
// over, which a caller who keeps sending cannot put off; true once the
// reply is complete.
bool TakeWaiting(Door& door, ReplyWatch& watch, std::int64_t until) {
  while (!watch.Complete() && door.pc.clock.SteadyMs() < until &&
         tarvel::SerialByteWaiting(door) != 0)
    watch.Take(tarvel::SerialReadByte(door));
  return watch.Complete();
}

// Reads the caller's bytes until the reply is complete, the answer time is
// over or the carrier is gone.
void AwaitReply(Door& door, ReplyWatch& watch) {
  std::int64_t until = door.pc.clock.SteadyMs() + kAnswerWaitMs;
  serial::HostHandle ready[1] = {door.pc.serial.ReadHandle()};
  while (!TakeWaiting(door, watch, until)) {
    std::int64_t left = until - door.pc.clock.SteadyMs();
    // Nothing more can come over a line without carrier.
    if (left <= 0 || tarvel::SerialCarrierLost(door) != 0) break;
    tarvel::BeforeWait(door);
    door.pc.clock.Wait(static_cast<int>(left), ready);
  }
}

// A reply the wait gave up in the middle of (the terminal sends it slowly)
// is carried on by the caller's keys: its rest, when it comes, is no key.
void HandOnReply(Door& door, const ReplyWatch& watch) {
  door.run.callerKeys.Continue(watch.Reply());
}

// The caller's cursor to (row, column).
std::string MoveTo(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// Learns the caller's character set from how far the probe moves the cursor
// of a terminal whose cursor stood at (row, column), and tells the link.
// Without an answer the link stays on CP437.
void LearnCharset(Door& door, int row, int column) {
  serial::SerialPort& link = door.pc.serial;
  // The probe goes out as the bytes it is.
  link.UseCharset(serial::Charset::kCp437);
  // Closer to the right margin the cursor would stop at the last column
  // whatever the terminal showed.
  if (column < 1 || column > dosio::kScreenColumns - kProbeBytes) return;
  tarvel::SerialSend(door, std::string(kProbe) + std::string(kCursorRequest));
  ReplyWatch watch;
  AwaitReply(door, watch);
  // Unless the reply tells otherwise, the probe stands as an 8-bit terminal
  // shows it.
  int cells = kProbeBytes;
  bool utf8 = false;
  if (watch.Complete() && watch.Row() == row) {
    int moved = watch.Column() - column;
    if (moved >= 0 && moved <= kProbeBytes) cells = moved;
    utf8 = moved == 1;
  }
  // The cursor back, the probe blanked, the cursor back again: the caller's
  // screen is as it was.
  std::string back = MoveTo(row, column);
  tarvel::SerialSend(door, back + std::string(cells, ' ') + back);
  tarvel::SerialPurgeInput(door);
  HandOnReply(door, watch);
  if (utf8) link.UseCharset(serial::Charset::kUtf8);
}

}  // namespace

void DetectAnsi(Door& door) {
  tarvel::UnderTrap(door, tarvel::Module::kDisplay, [&] {
    tarvel::DoorState& s = door.state;
    if (s.LocalMode == 1) {
      s.AnsiMode = -1;
      return;
    }
    tarvel::SerialPurgeInput(door);
    tarvel::SerialSend(door, kCursorRequest);
    door.pc.console.Present(door.pc.video);
    ReplyWatch watch;
    AwaitReply(door, watch);
    if (watch.SawBracket()) {
      s.AnsiMode = -1;
      tarvel::SerialPurgeInput(door);
    }
    HandOnReply(door, watch);
    if (watch.Complete() && door.pc.serial.LearnsCharset())
      LearnCharset(door, watch.Row(), watch.Column());
  });
}

}  // namespace display
