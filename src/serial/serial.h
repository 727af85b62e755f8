// The serial component: the operations the door needs of the caller's link.
// Backends sit on a terminal device (a real serial port or a pty), on
// standard input and output, on a descriptor the BBS left open, or on a TCP
// connection the door opens; a socket speaks telnet. Tests use a fake that
// scripts the caller and records every byte the door sent.
//
// The carrier-loss event: when Send or ByteWaiting finds the carrier gone
// (or SIGHUP or SIGTERM reached the door), the component raises the event
// before it returns; the door takes it between its own steps.
#pragma once

#include <cstdint>
#include <string_view>

namespace serial {

// The signature a FOSSIL driver answers with.
constexpr int kFossilSignature = 0x1954;

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // `status` receives the FOSSIL answer (FOSSIL mode) or carries the IRQ.
  // The line keeps its speed and takes eight data bits without parity;
  // handshake 1 XON/XOFF, 2 RTS/CTS, 3 both.
  virtual void Open(int port, int& status, int handshake, int fossil) = 0;
  virtual void Close() = 0;
  // Sends every byte in order; returns early when the carrier is gone.
  virtual void Send(std::string_view bytes) = 0;
  virtual int ByteWaiting() = 0;
  // The next received byte, or 0 at once when none is waiting.
  virtual int ReadByte() = 0;
  virtual int CarrierLost() = 0;
  virtual void PurgeInput() = 0;
  virtual void SetDtr(int flag) = 0;
  // True once the carrier-loss event has been raised.
  virtual bool CarrierEventRaised() = 0;
  virtual void ClearCarrierEvent() = 0;
  // A descriptor that becomes readable when the caller sends, or -1.
  virtual int PollFd() const { return -1; }
};

}  // namespace serial
