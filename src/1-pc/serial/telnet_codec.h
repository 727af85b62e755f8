// SPDX-License-Identifier: MIT
// Telnet on the caller's socket, through libtelnet. Outgoing bytes have
// 0xFF (IAC) doubled. Incoming telnet commands, option negotiations and
// subnegotiations are taken out of the caller's bytes and answered as a
// peer must: the door offers to echo and to suppress go-ahead (so the
// caller's client sends each key as it is typed, as BBS doors do), accepts
// binary transmission, and refuses every other option. A CR followed by NUL
// or LF, the two forms of Enter from a telnet client, reaches the door as
// one CR.
//
// A codec may start out listening instead: on a socket that the BBS hands
// over, the telnet may be done already (a relay that escapes 0xFF itself,
// and passes on whatever bytes the caller types, 0xFF and 0xF0-0xFE among
// them) or the BBS has set the caller's client up. Then no offer goes out
// and bytes pass as they are, both ways, unless the peer's very first bytes
// are the negotiation a telnet client opens a connection with by itself:
// IAC WILL, WONT, DO or DONT for one of the options clients offer or ask
// for on their own (binary, echo, suppress go-ahead, terminal type, window
// size, terminal speed, flow control, line mode, X display, environment).
// From that negotiation on the codec speaks telnet as above. Once a byte
// of anything else has come, the link stays plain: what a caller types
// (IAC WILL 0x31 through a relay, IAC and a command byte) never switches it.
//
// The codec does no I/O: it turns bytes into bytes, so it can be tested on
// strings.
#pragma once

#include <memory>
#include <string>
#include <string_view>

struct telnet_t;
union telnet_event_t;

namespace serial {

class TelnetLibrary;

class TelnetCodec {
 public:
  // kSpoken: telnet from the first byte, with the door's offers.
  // kHeard: telnet once the peer has sent a telnet command.
  enum class Start { kSpoken, kHeard };

  // Loads libtelnet (serial/telnet_library.h); std::runtime_error when it
  // cannot be loaded.
  explicit TelnetCodec(Start start = Start::kSpoken);
  ~TelnetCodec();
  TelnetCodec(const TelnetCodec&) = delete;
  TelnetCodec& operator=(const TelnetCodec&) = delete;

  // Appends the door's opening offers (WILL ECHO, WILL SGA) to `wire`; a
  // listening codec offers nothing.
  void Begin(std::string& wire);
  // True once the link speaks telnet.
  bool Speaking() const { return speaking_; }
  // Takes bytes from the wire: the caller's bytes are appended to `data`,
  // the answers due to the peer to `replies`.
  void Receive(std::string_view wire, std::string& data, std::string& replies);
  // Appends the wire form of the door's bytes to `wire`.
  void Encode(std::string_view bytes, std::string& wire);

 private:
  static void OnEvent(telnet_t* telnet, telnet_event_t* event, void* self);
  void Renew();
  // Looks at the peer's first bytes (those held from before joined to
  // `wire`): answers whether they open a telnet client's negotiation, and
  // holds them when they are too few to tell.
  enum class Opening { kTelnet, kPlain, kTooFewToTell };
  Opening Listen(std::string_view wire);
  void Decode(std::string_view wire, std::string& data, std::string& replies);

  std::unique_ptr<TelnetLibrary> library_;
  telnet_t* telnet_ = nullptr;
  // Where the events of the call in progress go.
  std::string* data_ = nullptr;
  std::string* sent_ = nullptr;
  // The peer's CR came last: a NUL or LF right after it is dropped.
  bool afterCr_ = false;
  // The library switched to a state the door does not speak (compression
  // the door never offered, or a protocol error): start afresh.
  bool renewDue_ = false;
  bool speaking_ = true;
  // A listening codec's first bytes, while they are too few to tell.
  std::string held_;
  // A listening codec has seen its peer's first bytes open no negotiation.
  bool plain_ = false;
};

}  // namespace serial
