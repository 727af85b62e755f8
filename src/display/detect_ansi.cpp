// Learning whether the caller's terminal answers ANSI: the door asks for the
// cursor position (ESC "[6n") and looks for the "[" of the reply
// ESC "[" row ";" column "R". The wait ends as soon as the whole reply is
// in, so a caller with an ANSI terminal goes on at once; a terminal that
// does not answer is given the full two seconds. Nothing of the reply, nor
// anything typed around it, is left for later input.
#include "display/detect_ansi.h"

#include <cstdint>

#include "tarvel/carrier_watch.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"

namespace display {
namespace {

using tarvel::Door;

// Two of the PC's seconds, 18 timer ticks each.
constexpr std::int64_t kAnswerWaitMs = 2 * 989;

// Follows the received bytes for a whole cursor-position reply.
class ReplyWatch {
 public:
  void Take(int byte) {
    if (byte == '[') sawBracket_ = true;
    switch (state_) {
      case State::kEscape:
        break;
      case State::kBracket:
        state_ = byte == '[' ? State::kRow : State::kEscape;
        return;
      case State::kRow:
        if (IsDigit(byte)) {
          digits_ = true;
          return;
        }
        if (byte == ';' && digits_) {
          state_ = State::kColumn;
          digits_ = false;
          return;
        }
        break;
      case State::kColumn:
        if (IsDigit(byte)) {
          digits_ = true;
          return;
        }
        if (byte == 'R' && digits_) {
          complete_ = true;
          return;
        }
        break;
    }
    // Anything out of place starts the watch again; an ESC may begin a reply.
    state_ = byte == 27 ? State::kBracket : State::kEscape;
    digits_ = false;
  }
  bool SawBracket() const { return sawBracket_; }
  bool Complete() const { return complete_; }

 private:
  static bool IsDigit(int byte) { return byte >= '0' && byte <= '9'; }
  enum class State { kEscape, kBracket, kRow, kColumn } state_ = State::kEscape;
  bool digits_ = false;
  bool sawBracket_ = false;
  bool complete_ = false;
};

// Reads what has arrived; true once the reply is complete.
bool TakeWaiting(Door& door, ReplyWatch& watch) {
  while (!watch.Complete() && tarvel::SerialByteWaiting(door) != 0)
    watch.Take(tarvel::SerialReadByte(door));
  return watch.Complete();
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
    tarvel::SerialSend(door, "\x1b[6n");
    door.pc.console.Present(door.pc.video);
    ReplyWatch watch;
    std::int64_t until = door.pc.clock.SteadyMs() + kAnswerWaitMs;
    int fds[1] = {door.pc.serial.PollFd()};
    while (!TakeWaiting(door, watch)) {
      std::int64_t left = until - door.pc.clock.SteadyMs();
      // Nothing more can come over a line without carrier.
      if (left <= 0 || tarvel::SerialCarrierLost(door) != 0) break;
      door.pc.clock.Wait(static_cast<int>(left), fds);
    }
    if (watch.SawBracket()) {
      s.AnsiMode = -1;
      tarvel::SerialPurgeInput(door);
    }
  });
}

}  // namespace display
