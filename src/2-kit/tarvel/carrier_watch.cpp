// The checked serial operations of tarvel/carrier_watch.h.
#include "tarvel/carrier_watch.h"

#include "tarvel/door.h"

namespace tarvel {

void TakeCarrierEvent(Door& door) {
  if (door.link.CarrierLossDue()) door.link.Endings().carrierLost(door);
}

void TakeHangUp(Door& door) {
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
  door.pc.serial.PurgeInput();
  TakeCarrierEvent(door);
}

}  // namespace tarvel
