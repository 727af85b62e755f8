// SPDX-License-Identifier: MIT
// A serial port that gathers what the door sends and hands it on to the
// port under it in one Send, so that the caller gets everything the door
// sends between two waits (a page, the prompt with its colours, the cleared
// screen after the caller's Enter) in one write rather than in dozens of
// pieces. The bytes and their order are those the door sent.
//
// What is gathered goes on when the door is about to wait (BeforeWait),
// when it looks for the caller's bytes (a read or a purge: an answer can
// only come to what the caller has been sent), before the port is closed,
// DTR or the character set changes, and when the port goes. A look at the
// carrier alone sends nothing: the door also makes one between the pieces
// of a screen file it reads. A Send too large to gather, or one that would
// take the gathered bytes past kLimit, goes on at once after what was
// gathered before it, so memory stays bounded.
//
// The port under it is not owned and must outlive this one.
#pragma once

#include <string>

#include "serial/serial.h"

namespace serial {

class GatheringPort : public SerialPort {
 public:
  // What is gathered at most before it goes on without a wait.
  static constexpr std::size_t kLimit = 64 * 1024;

  explicit GatheringPort(SerialPort& port) : port_(port) {}
  ~GatheringPort() override;
  GatheringPort(const GatheringPort&) = delete;
  GatheringPort& operator=(const GatheringPort&) = delete;

  void Open(int port, int& status, int handshake, int fossil) override;
  void Close() override;
  void CloseForRefresh() override;
  void Send(std::string_view bytes) override;
  void LimitHold(std::int64_t ms) override { port_.LimitHold(ms); }
  bool HeldTooLong() const override { return port_.HeldTooLong(); }
  int ByteWaiting() override;
  int ReadByte() override;
  int CarrierLost() override;
  void PurgeInput() override;
  void SetDtr(int flag) override;
  bool CarrierEventRaised() override { return port_.CarrierEventRaised(); }
  void ClearCarrierEvent() override { port_.ClearCarrierEvent(); }
  bool LearnsCharset() const override { return port_.LearnsCharset(); }
  // What was gathered goes on in the character set it was sent in.
  void UseCharset(Charset charset) override;
  HostHandle ReadHandle() const override { return port_.ReadHandle(); }
  void BeforeWait() override;

 private:
  // Hands the gathered bytes on in one Send.
  void SendGathered();

  SerialPort& port_;
  std::string gathered_;
};

}  // namespace serial
