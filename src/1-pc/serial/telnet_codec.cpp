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
// The bytes that make IAC a command: SE, NOP, DM, BRK, IP, AO, AYT, EC, EL,
// GA, SB, WILL, WONT, DO, DONT. IAC IAC is a data byte.
constexpr unsigned char kFirstCommand = 240;
constexpr unsigned char kLastCommand = 254;

bool IsCommand(unsigned char byte) {
  return byte >= kFirstCommand && byte <= kLastCommand;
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

std::size_t TelnetCodec::Listen(std::string_view wire, std::string& data) {
  std::size_t i = 0;
  for (; i < wire.size(); ++i) {
    if (static_cast<unsigned char>(wire[i]) != kIac) continue;
    if (i + 1 == wire.size()) {
      // The next piece tells what this IAC is.
      data.append(wire.substr(0, i));
      heldIac_ = true;
      return std::string_view::npos;
    }
    if (IsCommand(static_cast<unsigned char>(wire[i + 1]))) {
      data.append(wire.substr(0, i));
      return i;
    }
    ++i;  // IAC IAC, or IAC and a data byte: both are data as they stand
  }
  data.append(wire);
  return std::string_view::npos;
}

void TelnetCodec::Receive(std::string_view wire, std::string& data,
                          std::string& replies) {
  if (!speaking_) {
    std::string joined;
    if (heldIac_) {
      heldIac_ = false;
      joined = std::string(1, static_cast<char>(kIac)) + std::string(wire);
      wire = joined;
    }
    std::size_t command = Listen(wire, data);
    if (command == std::string_view::npos) return;
    speaking_ = true;
    Decode(wire.substr(command), data, replies);
    return;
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
