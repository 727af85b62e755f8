// SPDX-License-Identifier: MIT
// A modem of the test's own behind a terminal device's modem lines: it has
// carrier and DTR until the test drops them, and tells what the door set.
#pragma once

#include <sys/ioctl.h>

#include <memory>
#include <optional>

#include "serial/modem_lines.h"

namespace fakes {

class FakeModem {
 public:
  // The lines as TIOCMGET gives them: carrier (DCD), DTR, DSR and CTS up.
  int bits = TIOCM_CAR | TIOCM_DTR | TIOCM_DSR | TIOCM_CTS;
  // How many times the door read the status.
  int reads = 0;

  void DropCarrier() { bits &= ~TIOCM_CAR; }

  // What a port gives its lines through; the modem outlives the port.
  serial::ModemLinesFor Lines() {
    return [this](int) -> std::unique_ptr<serial::ModemLines> {
      return std::make_unique<Wires>(*this);
    };
  }

 private:
  class Wires : public serial::ModemLines {
   public:
    explicit Wires(FakeModem& modem) : modem_(modem) {}
    std::optional<int> Status() override {
      ++modem_.reads;
      return modem_.bits;
    }
    void Set(int bits, bool on) override {
      modem_.bits = on ? modem_.bits | bits : modem_.bits & ~bits;
    }

   private:
    FakeModem& modem_;
  };
};

}  // namespace fakes
