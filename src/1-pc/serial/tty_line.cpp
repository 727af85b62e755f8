// SPDX-License-Identifier: MIT
// A terminal device as the caller's line: a real serial port (a modem on
// /dev/ttyS0 or /dev/ttyUSB0) or a pty. Attach puts it in raw mode, 8N1,
// with the handshake asked for and the speed left as the modem connected;
// Detach restores the settings it found. A device with modem lines gives
// the carrier from DCD (and CLOCAL is cleared, so the system notices a DCD
// drop as a hang-up) and has a DTR line to drop; a pty has neither and
// carries until it hangs up.
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <optional>
#include <utility>
#include <vector>

#include "serial/line.h"
#include "serial/modem_lines.h"

namespace serial {
namespace {

// How often a wait for a full line looks at DCD again.
constexpr int kCarrierRecheckMs = 1000;

class DeviceModemLines : public ModemLines {
 public:
  explicit DeviceModemLines(int fd) : fd_(fd) {}
  std::optional<int> Status() override {
    int bits = 0;
    if (::ioctl(fd_, TIOCMGET, &bits) != 0) return std::nullopt;
    return bits;
  }
  void Set(int bits, bool on) override {
    ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits);
  }

 private:
  int fd_;
};

// The same terminal device behind two descriptors.
bool SameDevice(int a, int b) {
  if (a == b) return true;
  struct stat first, second;
  return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 &&
         first.st_rdev == second.st_rdev && first.st_ino == second.st_ino;
}

termios RawSettings(termios settings, int handshake, bool modemLines) {
  settings.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                        ICRNL | IXON | IXOFF | IXANY);
  settings.c_oflag &= ~OPOST;
  settings.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  settings.c_cflag |= CS8 | CREAD;
  if (handshake == 1 || handshake == 3) settings.c_iflag |= IXON | IXOFF;
  if (handshake == 2 || handshake == 3) settings.c_cflag |= CRTSCTS;
  // Where DCD exists it is the carrier: the system hangs the line up when
  // it drops.
  if (modemLines) settings.c_cflag &= ~CLOCAL;
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

class TtyLine : public Line {
 public:
  TtyLine(int inputFd, int outputFd, bool owned,
          std::unique_ptr<ModemLines> modem)
      : Line(inputFd, outputFd, owned),
        modem_(std::move(modem)),
        modemLines_(modem_->Status().has_value()) {
    terminals_.push_back({inputFd, {}, false});
    if (::isatty(outputFd) && !SameDevice(inputFd, outputFd))
      terminals_.push_back({outputFd, {}, false});
  }

  ~TtyLine() override { Detach(); }

  void Attach(int handshake) override {
    if (Attached()) return;
    Line::Attach(handshake);
    for (Terminal& terminal : terminals_) {
      terminal.saved = ::tcgetattr(terminal.fd, &terminal.settings) == 0;
      if (!terminal.saved) continue;
      termios raw = RawSettings(terminal.settings, handshake, modemLines_);
      ::tcsetattr(terminal.fd, TCSANOW, &raw);
    }
  }

  void Detach() override {
    if (!Attached()) return;
    // TCSANOW: a caller holding the line with XOFF must not keep the door
    // from ending.
    for (Terminal& terminal : terminals_)
      if (terminal.saved) ::tcsetattr(terminal.fd, TCSANOW, &terminal.settings);
    Line::Detach();
  }

  bool CarrierDetect() override {
    if (!modemLines_) return true;
    std::optional<int> bits = modem_->Status();
    if (!bits) return false;
    return (*bits & TIOCM_CAR) != 0;
  }

  void SetDtr(int flag) override {
    if (!modemLines_) {
      // A pty has no DTR: dropping it ends the call as a modem would.
      if (flag == 0) MarkHungUp();
      return;
    }
    modem_->Set(TIOCM_DTR, flag != 0);
  }

 protected:
  int RecheckMs() const override {
    return modemLines_ ? kCarrierRecheckMs : -1;
  }

 private:
  struct Terminal {
    int fd;
    termios settings;
    bool saved;
  };
  std::unique_ptr<ModemLines> modem_;
  bool modemLines_;
  std::vector<Terminal> terminals_;
};

}  // namespace

std::unique_ptr<ModemLines> HostModemLines(int fd) {
  return std::make_unique<DeviceModemLines>(fd);
}

std::unique_ptr<Line> MakeTtyLine(int inputFd, int outputFd, bool owned,
                                  const ModemLinesFor& modemLines) {
  return std::make_unique<TtyLine>(
      inputFd, outputFd, owned,
      modemLines ? modemLines(inputFd) : HostModemLines(inputFd));
}

}  // namespace serial
