// SPDX-License-Identifier: MIT
// The telnet side of an inherited socket, through libtelnet.
#include "serial/telnet_codec.h"

#include <libtelnet.h>

#include <stdexcept>

#include "serial/telnet_library.h"

namespace serial {
namespace {

// What the door does for each option; libtelnet refuses every other one.
constexpr telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

constexpr unsigned char kIac = 0xFF;
// The negotiation verbs: WILL, WONT, DO, DONT.
constexpr unsigned char kFirstVerb = 251;
constexpr unsigned char kLastVerb = 254;

// The options a telnet client negotiates by itself as a connection opens
// (netkit telnet, PuTTY, SyncTERM, Windows telnet): binary 0, echo 1,
// suppress go-ahead 3, terminal type 24, window size 31, terminal speed
// 32, flow control 33, line mode 34, X display 35, environment 36, new
// environment 39.
constexpr unsigned char kClientOptions[] = {0,  1,  3,  24, 31, 32,
                                            33, 34, 35, 36, 39};

bool IsClientOption(unsigned char option) {
  for (unsigned char known : kClientOptions)
    if (known == option) return true;
  return false;
}

}  // namespace

TelnetCodec::TelnetCodec(Start start)
    : library_(TelnetLibrary::Open()), speaking_(start == Start::kSpoken) {
  if (library_ == nullptr)
    throw std::runtime_error("libtelnet cannot be loaded");
  Renew();
}

TelnetCodec::~TelnetCodec() { library_->Functions().telnet_free(telnet_); }

void TelnetCodec::Renew() {
  const Telnet& telnet = library_->Functions();
  if (telnet_ != nullptr) telnet.telnet_free(telnet_);
  telnet_ = telnet.telnet_init(kOptions, &TelnetCodec::OnEvent, 0, this);
  renewDue_ = false;
}

void TelnetCodec::OnEvent(telnet_t*, telnet_event_t* event, void* self) {
  auto& codec = *static_cast<TelnetCodec*>(self);
  switch (event->type) {
    case TELNET_EV_DATA:
      if (codec.data_ != nullptr)
        codec.data_->append(event->data.buffer, event->data.size);
      break;
    case TELNET_EV_SEND:
      if (codec.sent_ != nullptr)
        codec.sent_->append(event->data.buffer, event->data.size);
      break;
    case TELNET_EV_COMPRESS:
      if (event->compress.state != 0) codec.renewDue_ = true;
      break;
    case TELNET_EV_ERROR:
      codec.renewDue_ = true;
      break;
    default:
      // Commands (IAC IP, AYT, ...), negotiations already answered by the
      // library, subnegotiations and warnings carry nothing for the door.
      break;
  }
}

void TelnetCodec::Begin(std::string& wire) {
  if (!speaking_) return;
  sent_ = &wire;
  const Telnet& telnet = library_->Functions();
  telnet.telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet.telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
  sent_ = nullptr;
}

TelnetCodec::Opening TelnetCodec::Listen(std::string_view wire) {
  auto byte = [&wire](std::size_t i) {
    return static_cast<unsigned char>(wire[i]);
  };
  if (wire.empty()) return Opening::kTooFewToTell;
  if (byte(0) != kIac) return Opening::kPlain;
  if (wire.size() < 2) return Opening::kTooFewToTell;
  if (byte(1) < kFirstVerb || byte(1) > kLastVerb) return Opening::kPlain;
  if (wire.size() < 3) return Opening::kTooFewToTell;
  return IsClientOption(byte(2)) ? Opening::kTelnet : Opening::kPlain;
}

void TelnetCodec::Receive(std::string_view wire, std::string& data,
                          std::string& replies) {
  if (!speaking_) {
    if (plain_) {
      data.append(wire);
      return;
    }
    std::string joined = held_ + std::string(wire);
    held_.clear();
    switch (Listen(joined)) {
      case Opening::kTooFewToTell:
        held_ = joined;
        return;
      case Opening::kPlain:
        plain_ = true;
        data.append(joined);
        return;
      case Opening::kTelnet:
        speaking_ = true;
        Decode(joined, data, replies);
        return;
    }
  }
  Decode(wire, data, replies);
}

void TelnetCodec::Decode(std::string_view wire, std::string& data,
                         std::string& replies) {
  std::string received;
  data_ = &received;
  sent_ = &replies;
  // One byte at a time, so that the library is renewed right after the
  // byte that switched it into compression, before any more input.
  for (char c : wire) {
    library_->Functions().telnet_recv(telnet_, &c, 1);
    if (renewDue_) Renew();
  }
  data_ = nullptr;
  sent_ = nullptr;
  for (char c : received) {
    if (afterCr_ && (c == '\0' || c == '\n')) {
      afterCr_ = false;
      continue;
    }
    afterCr_ = c == '\r';
    data += c;
  }
}

void TelnetCodec::Encode(std::string_view bytes, std::string& wire) {
  if (!speaking_) {
    wire.append(bytes);
    return;
  }
  // The wire form of data is the bytes with every IAC doubled, as
  // telnet_send makes it (the door never compresses what it sends), here
  // in stretches between the IACs rather than one library event each.
  for (std::size_t iac = bytes.find('\xff'); iac != std::string_view::npos;
       iac = bytes.find('\xff')) {
    wire.append(bytes.substr(0, iac + 1));
    wire += '\xff';
    bytes.remove_prefix(iac + 1);
  }
  wire.append(bytes);
}

}  // namespace serial
