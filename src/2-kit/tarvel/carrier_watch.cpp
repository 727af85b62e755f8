// SPDX-License-Identifier: MIT
// The checked serial operations of tarvel/carrier_watch.h.
#include "tarvel/carrier_watch.h"

#include "tarvel/door.h"
#include "tarvel/time_accounting.h"

namespace tarvel {

// When the event is due, the ending run here ends the door, so code after this call in the serial
// operations below may not be reached.
void TakeCarrierEvent(Door& door) {
  if (door.link.CarrierLossDue()) door.link.Endings().carrierLost(door);
}

void TakeHangUp(Door& door) {
  // A run with a link never looks at the signal. SerialCarrierLost makes the event check itself,
  // so the door may already end inside the condition; the explicit call covers a lost carrier that
  // the check did not act on. Armed() is tested first, so an unarmed link is not polled.
  if (door.state.LocalMode == 0) {
    // As a pass of GetInput looks at the carrier.
    if (door.link.Armed() && SerialCarrierLost(door) != 0)
      door.link.Endings().carrierLost(door);
    return;
  }
  if (!door.run.ending && door.pc.serial.CarrierEventRaised())
    door.link.Endings().hungUp(door);
}

void SerialSend(Door& door, std::string_view bytes) {
  LimitOutputHold(door);
  door.pc.serial.Send(bytes);
  TakeCarrierEvent(door);
}

int SerialByteWaiting(Door& door) {
  int waiting = door.pc.serial.ByteWaiting();
  TakeCarrierEvent(door);
  return waiting;
}

int SerialReadByte(Door& door) {
  int byte = door.pc.serial.ReadByte();
  TakeCarrierEvent(door);
  return byte;
}

int SerialCarrierLost(Door& door) {
  int lost = door.pc.serial.CarrierLost();
  TakeCarrierEvent(door);
  return lost;
}

void SerialPurgeInput(Door& door) {
  // Both stores must be emptied: keys already moved from the link into the filter would otherwise
  // still come out of ReadCallerKey after the purge.
  door.run.callerKeys.Clear();
  door.pc.serial.PurgeInput();
  TakeCarrierEvent(door);
}

int ReadCallerKey(Door& door) {
  serial::CursorReportFilter& keys = door.run.callerKeys;
  // The link is read only when the filter holds no finished key, and then for one byte at most. A
  // result of 0 can therefore also mean that a byte was taken but has not yet yielded a key.
  if (!keys.KeyWaiting()) {
    // A NUL is no key, nor part of a report: it is passed over.
    int byte = SerialReadByte(door);
    if (byte != 0) keys.Take(static_cast<char>(byte));
  }
  if (!keys.KeyWaiting()) return 0;
  // The cast keeps codes above 127 positive: byte 0xE9 comes back as 233 even where char is
  // signed.
  return static_cast<unsigned char>(keys.NextKey());
}

int CallerKeyWaiting(Door& door) {
  return door.run.callerKeys.KeyWaiting() || SerialByteWaiting(door) != 0;
}

}  // namespace tarvel
