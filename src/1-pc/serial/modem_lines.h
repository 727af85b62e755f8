// SPDX-License-Identifier: MIT
// The modem lines of a terminal device: the status a modem gives (DCD, the
// carrier; CTS, DSR, RI) and the lines the door drives (DTR, RTS). On the
// host they are the device's TIOCMGET and TIOCMBIS/TIOCMBIC; tests give a
// line a modem of their own, whose carrier they drop.
#pragma once

#include <functional>
#include <memory>
#include <optional>

namespace serial {

class ModemLines {
 public:
  virtual ~ModemLines() = default;
  // The lines as TIOCMGET bits (TIOCM_CAR, TIOCM_DTR, ...); nothing when
  // the device has no modem lines (a pty) or they cannot be read.
  virtual std::optional<int> Status() = 0;
  // Raises (`on`) or drops the lines in `bits`.
  virtual void Set(int bits, bool on) = 0;
};

// Gives the modem lines of the terminal device on a descriptor.
using ModemLinesFor = std::function<std::unique_ptr<ModemLines>(int fd)>;

// The device's own lines, read and set with ioctl().
std::unique_ptr<ModemLines> HostModemLines(int fd);

}  // namespace serial
