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

}  // namespace

TelnetCodec::TelnetCodec() : library_(TelnetLibrary::Open()) {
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

void TelnetCodec::Start(std::string& wire) {
  sent_ = &wire;
  const Telnet& telnet = library_->Functions();
  telnet.telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet.telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
  sent_ = nullptr;
}

void TelnetCodec::Receive(std::string_view wire, std::string& data,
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
