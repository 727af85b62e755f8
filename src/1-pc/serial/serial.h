// SPDX-License-Identifier: MIT
// The serial component: the operations the door needs of the caller's link.
// Backends sit on a terminal device (a real serial port or a pty), on
// standard input and output, on a descriptor the BBS left open, or on a TCP
// connection the door opens; a socket speaks telnet. Tests use a fake that
// scripts the caller and records every byte the door sent.
//
// The caller's character set: bytes 0x80 to 0xFF go out as they are (CP437,
// what BBS terminals show and what BBSes that translate for their callers
// expect) or as the UTF-8 of their CP437 glyphs. TARVEL_CHARSET picks one
// for every caller, or leaves it to the door to learn from each caller's
// terminal (auto).
//
// The carrier-loss event: when Send or ByteWaiting finds the carrier gone
// (or SIGHUP or SIGTERM reached the door), the component raises the event
// before it returns; the door takes it between its own steps.
//
// A held line: the caller's flow control may hold what the door sends, but
// not past the limit the door gives (LimitHold); the carrier is watched all
// the while.
//
// Waits: the door tells the port with BeforeWait whenever it is about to
// wait (for the caller, for the clock, for a child program). A port may
// hold sent bytes back until then (gathering_port.h), so that all the door
// sends between two waits goes out in one write; the host port reads a line
// that it has found empty again only after a wait (host_serial.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "serial/host_handle.h"

namespace serial {

// The signature a FOSSIL driver answers with.
constexpr int kFossilSignature = 0x1954;

// The form of the bytes 0x80 to 0xFF on their way to the caller.
enum class Charset { kCp437, kUtf8 };

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // `status` receives the FOSSIL answer (FOSSIL mode) or carries the IRQ.
  // The line keeps its speed and takes eight data bits without parity;
  // handshake 1 XON/XOFF, 2 RTS/CTS, 3 both.
  virtual void Open(int port, int& status, int handshake, int fossil) = 0;
  virtual void Close() = 0;
  // Closes the port for the door's idle refresh, which opens it again: the
  // door stops using the link for a while, but the link keeps the settings
  // the door gave it (raw, no echo), so what the caller types meanwhile is
  // neither echoed nor changed. Close at the end gives them back.
  virtual void CloseForRefresh() { Close(); }
  // Sends every byte in order; returns early when the carrier is gone.
  virtual void Send(std::string_view bytes) = 0;
  // How long from now a send may still wait for a line that the caller
  // holds (an XOFF, CTS low, a socket the caller does not read), in ms; -1
  // for as long as the carrier lasts. The door keeps it at the moment its
  // keyboard time-out comes: a caller holding the line cannot outwait it.
  virtual void LimitHold(std::int64_t ms) { static_cast<void>(ms); }
  // True once a send gave up on a held line at that limit; the bytes it
  // had left were dropped, and every later send writes only what goes
  // without waiting.
  virtual bool HeldTooLong() const { return false; }
  virtual int ByteWaiting() = 0;
  // The next received byte, or 0 at once when none is waiting.
  virtual int ReadByte() = 0;
  virtual int CarrierLost() = 0;
  virtual void PurgeInput() = 0;
  virtual void SetDtr(int flag) = 0;
  // True once the carrier-loss event has been raised.
  virtual bool CarrierEventRaised() = 0;
  virtual void ClearCarrierEvent() = 0;
  // Whether the character set is the door's to learn (TARVEL_CHARSET=auto);
  // until it is told one, the link sends bytes as they are.
  virtual bool LearnsCharset() const = 0;
  // The character set the door learnt for this caller. With auto the link
  // sends in it for the rest of the connection, across Close and Open.
  virtual void UseCharset(Charset charset) = 0;
  // What becomes ready to read when the caller sends, or none.
  virtual HostHandle ReadHandle() const { return {}; }
  // The door is about to wait: what the port holds back goes out now.
  virtual void BeforeWait() {}
};

}  // namespace serial
