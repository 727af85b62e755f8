// The owner of the caller's link inside the Door: it opens and closes the
// serial port and knows whether it is open and whether the carrier-loss
// handler is armed. The serial operations that can end the door on a lost
// carrier are tarvel/carrier_watch.h, above the kit core.
#pragma once

#include <cstdint>

#include "serial/serial.h"

namespace tarvel {

class Link {
 public:
  explicit Link(serial::SerialPort& port) : port_(port) {}

  // Opens the port (`status` as SerialPort::Open has it) with both
  // handshakes. A new link starts without an old link's carrier-loss event.
  void Open(int port, int& status, bool fossil);
  // Closes the port when it is open.
  void Close();
  // Closes the port for the idle refresh, which opens it again: the line
  // keeps the settings the door gave it meanwhile.
  void CloseForRefresh();
  bool IsOpen() const { return open_; }

  void Arm() { armed_ = true; }
  void Disarm() { armed_ = false; }
  bool Armed() const { return armed_; }
  // The carrier-loss event has been raised while the handler is armed:
  // the door must end through its carrier-loss handler.
  bool CarrierLossDue() const { return armed_ && port_.CarrierEventRaised(); }

  // Takes the port as open without opening it: a session that a test
  // starts in the middle, with the caller already on the line.
  void AssumeOpen() { open_ = true; }

 private:
  serial::SerialPort& port_;
  bool open_ = false;
  bool armed_ = false;
};

}  // namespace tarvel
