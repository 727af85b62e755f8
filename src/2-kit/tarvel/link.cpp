// SPDX-License-Identifier: MIT
// The link owner's opening and closing of the serial port.
#include "tarvel/link.h"

#include "tarvel/door.h"

namespace tarvel {

namespace {
// Both handshakes, XON/XOFF and RTS/CTS.
constexpr int kBothHandshakes = 3;

[[noreturn]] void EndBeforeStartUp(Door& door) {
  EndProgram(door, door.pc.dos.ExitCode());
}
}  // namespace

LinkEndings EndingsBeforeStartUp() {
  return {.carrierLost = EndBeforeStartUp, .hungUp = EndBeforeStartUp};
}

void Link::Open(int port, int& status, bool fossil) {
  port_.Open(port, status, kBothHandshakes, fossil ? 1 : 0);
  open_ = true;
  port_.ClearCarrierEvent();
}

void Link::Close() {
  if (!open_) return;
  port_.Close();
  open_ = false;
}

void Link::CloseForRefresh() {
  if (!open_) return;
  port_.CloseForRefresh();
  open_ = false;
}

}  // namespace tarvel
