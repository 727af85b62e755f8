// SPDX-License-Identifier: MIT
// The caller's connection at the level of descriptors: where the door reads,
// where it writes, and how it tells that the caller has gone. A terminal
// device (a serial port or a pty) is a TtyLine; a pipe or a socket is a
// StreamLine. The serial component (host_serial.h) builds telnet and the
// character set on top.
//
// A Line is taken for the door by Attach (non-blocking descriptors, raw
// mode on a terminal) and given back by Detach, which restores everything
// Attach changed; it can be attached again after that. Descriptors the Line
// opened itself are closed when it is destroyed; descriptors it was handed
// (standard input and output, fd:<k>) stay open for their owner.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "serial/modem_lines.h"

namespace serial {

class Line {
 public:
  // A line on these descriptors (they may be the same); `owned` closes them
  // when the Line goes. A TtyLine when the input is a terminal.
  // `modemLines` gives a terminal device's modem lines (the host's own
  // when empty).
  static std::unique_ptr<Line> Make(int inputFd, int outputFd, bool owned,
                                    const ModemLinesFor& modemLines = {});

  virtual ~Line();
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  int InputFd() const { return inputFd_; }
  int OutputFd() const { return outputFd_; }
  // A socket: read and written with recv and send, ended by shutdown, and
  // by default the link of a telnet caller (link_name.h).
  bool IsSocket() const { return socket_; }

  // `handshake`: 1 XON/XOFF, 2 RTS/CTS, 3 both (terminal devices only).
  virtual void Attach(int handshake);
  virtual void Detach();

  // Appends what has arrived, at most `limit` bytes, without waiting; what
  // is left stays with the system, whose buffer then holds the caller back.
  // Notes a hang-up (end of file, EIO, a reset) and answers false then.
  bool ReadAvailable(std::string& bytes, std::size_t limit);
  // True when the last ReadAvailable took all there was: it stopped at a
  // read that found nothing more, not at its limit or a hang-up.
  bool Emptied() const { return emptied_; }
  // Looks, without reading, whether the caller's side has gone behind
  // bytes not read yet (the far end of a socket, pty or pipe closed), and
  // notes the hang-up then: a caller who floods and hangs up is gone at
  // once, not after everything still queued has been read.
  bool GoneBehindInput();
  // Writes every byte, waiting in poll() while the line is full, and stops
  // as soon as the caller is gone (or a hang-up signal came): false then.
  // The waits for room end `holdMs` from now (-1: no end but the carrier):
  // then the rest is not written, and GaveUp() tells so.
  bool WriteAll(std::string_view bytes, std::int64_t holdMs = -1);
  // True when the last WriteAll had to wait for room on the line.
  bool WaitedForRoom() const { return waitedForRoom_; }
  // True when the last WriteAll stopped at its hold limit.
  bool GaveUp() const { return gaveUp_; }
  // Writes what goes without waiting; answers how many bytes went.
  std::size_t WriteSome(std::string_view bytes);

  // The line's own carrier signal (DCD) where it has one; true otherwise.
  virtual bool CarrierDetect() { return true; }
  // 0 drops DTR, 1 raises it. Without a DTR line, 0 ends the connection.
  virtual void SetDtr(int flag) = 0;

  // True once the caller's side has hung up (or SetDtr(0) ended a stream).
  bool HungUp() const { return hungUp_; }

 protected:
  Line(int inputFd, int outputFd, bool owned);
  void MarkHungUp() { hungUp_ = true; }
  bool Attached() const { return attached_; }
  // How long a wait for a full line may last before the carrier signal is
  // looked at again (-1: only the descriptors and signals can end it).
  virtual int RecheckMs() const { return -1; }

 private:
  // Writes once; answers the count, 0 when the line is full, -1 when the
  // caller is gone.
  long WriteOnce(std::string_view bytes);

  int inputFd_;
  int outputFd_;
  bool owned_;
  bool socket_;
  bool attached_ = false;
  bool hungUp_ = false;
  bool emptied_ = false;
  bool waitedForRoom_ = false;
  bool gaveUp_ = false;
  int savedInputFlags_ = -1;
  int savedOutputFlags_ = -1;
};

// Milliseconds on the system's monotonic clock, the scale of the lines'
// own waits.
std::int64_t MonotonicMs();

// Line::Make's two kinds, for its use.
std::unique_ptr<Line> MakeTtyLine(int inputFd, int outputFd, bool owned,
                                  const ModemLinesFor& modemLines);
std::unique_ptr<Line> MakeStreamLine(int inputFd, int outputFd, bool owned);

}  // namespace serial
