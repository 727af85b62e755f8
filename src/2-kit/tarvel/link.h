// SPDX-License-Identifier: MIT
// The owner of the caller's link inside the Door: it opens and closes the
// serial port, knows whether it is open and whether the carrier-loss
// handler is armed, and holds the endings for a caller who is gone. The
// serial operations that end the door on a lost carrier through them are
// tarvel/carrier_watch.h.
#pragma once

#include <cstdint>

#include "serial/serial.h"

namespace tarvel {

struct Door;

// How a run ends when its caller is gone; neither returns. They belong to
// the door's exit, a floor above the kit core, so start-up hands them to
// the link.
struct LinkEndings {
  // The carrier was lost while the handler was armed.
  void (*carrierLost)(Door& door);
  // The BBS's hang-up signal came in a run without a link.
  void (*hungUp)(Door& door);
};

// The endings of a link that start-up has not given its own: the program
// ends with the exit code as it stands.
LinkEndings EndingsBeforeStartUp();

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

  void SetEndings(LinkEndings endings) { endings_ = endings; }
  const LinkEndings& Endings() const { return endings_; }

  // Takes the port as open without opening it: a session that a test
  // starts in the middle, with the caller already on the line.
  void AssumeOpen() { open_ = true; }

 private:
  serial::SerialPort& port_;
  bool open_ = false;
  bool armed_ = false;
  LinkEndings endings_ = EndingsBeforeStartUp();
};

}  // namespace tarvel
