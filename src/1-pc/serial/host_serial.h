// SPDX-License-Identifier: MIT
// The serial component on a POSIX host: the caller's link chosen at Open
// by the port number, the FOSSIL flag and the environment (link_name.h),
// on a terminal device, a pipe or a socket (line.h), with telnet where the
// link's name asks for it (telnet_codec.h: an inherited socket once its
// peer speaks telnet, a link named ":telnet" from the start) and, with
// TARVEL_CHARSET=utf8 or when the door learnt it with TARVEL_CHARSET=auto, the
// CP437 bytes 0x80 to 0xFF sent as UTF-8.
//
// Reads: the door looks at the line three times in one pass of its input
// loop (the carrier, the byte, and a last ByteWaiting before it sleeps in
// poll(), which tells of anything new at once). A read that took all there
// was on the line is therefore not repeated by CarrierLost, by ReadByte, or
// by a ByteWaiting straight after one of them, until the door has waited
// (BeforeWait) or a send had to wait for room on the line: a waiting door
// goes to poll() without failing read()s. Any other ByteWaiting, and
// PurgeInput, always reads, so a loop on ByteWaiting sees every byte and
// every hang-up as before.
//
// The connection outlives Close: Close gives back what Open changed (the
// terminal settings, the descriptor flags) but keeps the device, socket or
// TCP connection. The door's port refresh (CloseForRefresh, Open) neither
// hangs up a modem nor drops the BBS's connection, and leaves the line's
// settings as Open set them. The connection is released when
// the port is destroyed, or when Open is asked for another one.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "serial/hangup_signals.h"
#include "serial/line.h"
#include "serial/link_name.h"
#include "serial/modem_lines.h"
#include "serial/serial.h"
#include "serial/system_console.h"
#include "serial/telnet_codec.h"

namespace serial {

class HostSerialPort : public SerialPort {
 public:
  // The most of the caller's bytes the port holds unread (as decoded), and
  // the most of the telnet answers it holds unwritten: a few KiB, like the
  // receive buffer of a FOSSIL driver. A cursor reply is a dozen bytes and a
  // caller typing ahead a few dozen; what comes faster than the door takes it
  // stays in the system's buffer (a socket's, a pty's), whose flow control
  // holds the caller back, or is dropped by a serial device's driver as a full
  // UART would drop it.
  static constexpr std::size_t kInputLimit = 4096;
  // The most one purge reads and drops.
  static constexpr std::size_t kPurgeLimit = 64 * 1024;

  // `console` tells where the host names its system's console, which is
  // never taken for the link; `modemLines` gives a terminal device's modem
  // lines (the device's own when empty).
  explicit HostSerialPort(Environment environment,
                          SystemConsolePaths console = {},
                          ModemLinesFor modemLines = {});
  ~HostSerialPort() override;

  // FOSSIL mode: `status` receives kFossilSignature when the connection is
  // usable, 0 when not. UART mode: the IRQ in `status` is not used; a link
  // that cannot be had is a link without carrier.
  void Open(int port, int& status, int handshake, int fossil) override;
  void Close() override;
  void CloseForRefresh() override;
  void Send(std::string_view bytes) override;
  void LimitHold(std::int64_t ms) override;
  bool HeldTooLong() const override { return heldTooLong_; }
  int ByteWaiting() override;
  int ReadByte() override;
  int CarrierLost() override;
  void PurgeInput() override;
  void SetDtr(int flag) override;
  bool LearnsCharset() const override { return learns_; }
  void UseCharset(Charset charset) override;
  bool CarrierEventRaised() override;
  void ClearCarrierEvent() override { event_ = false; }
  HostHandle ReadHandle() const override;
  void BeforeWait() override;

  // Why the last Open found no usable connection; "" when it did.
  const std::string& Problem() const { return problem_; }
  // The caller's bytes held unread, and the telnet answers held unwritten.
  std::size_t Held() const { return received_.size() - readPosition_; }
  std::size_t HeldReplies() const { return replies_.size(); }
  // The name of the connection held ("" before the first Open).
  const std::string& HeldName() const { return name_; }

 private:
  void Acquire(const std::string& name);
  void Release();
  bool Lost();
  // Takes what has arrived into the received bytes; with `trustEmpty`, not
  // when a read has found the line empty since the last wait.
  void Fill(bool trustEmpty);
  // Writes the telnet answers that go without waiting.
  void FlushReplies();

  Environment environment_;
  SystemConsolePaths console_;
  ModemLinesFor modemLines_;
  std::optional<HangupSignals> signals_;
  std::string name_;  // the held connection's name
  std::unique_ptr<Line> line_;
  std::unique_ptr<TelnetCodec> telnet_;
  bool open_ = false;
  bool utf8_ = false;        // bytes 0x80 to 0xFF go out as UTF-8
  bool learns_ = false;      // TARVEL_CHARSET=auto
  bool learntUtf8_ = false;  // the door found a UTF-8 terminal on this line
  bool event_ = false;
  std::int64_t holdUntilMs_ = -1;  // on CLOCK_MONOTONIC; -1: no limit
  bool heldTooLong_ = false;
  bool drained_ = false;   // a read took all there was, and no wait since
  bool passLook_ = false;  // the last call was CarrierLost or ReadByte
  std::string received_;
  std::size_t readPosition_ = 0;
  std::string replies_;  // telnet answers not yet written
  std::string problem_;
};

}  // namespace serial
