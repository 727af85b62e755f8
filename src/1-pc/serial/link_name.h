// SPDX-License-Identifier: MIT
// Which connection is the caller's link. The serial component is opened
// with a port number and the FOSSIL flag; the environment says what they
// stand for on this host:
//   UART mode (no /FD): port n is TARVEL_COM<n>, by default /dev/ttyS<n-1>;
//   FOSSIL mode (/FD):  TARVEL_FOSSIL, by default standard input and output.
// Each names a connection in one of these forms:
//   /dev/...            a terminal device (a serial port or a pty)
//   fd:<k>              descriptor k, left open by the BBS
//   stdio               standard input and output
//   tcp:<host>:<port>   a TCP connection the door opens to the BBS
// and fd:, stdio and tcp: may end in ":raw" or ":telnet", which says how
// the link speaks (below).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace serial {

struct LinkName {
  enum class Kind { kDevice, kDescriptor, kStdio, kTcp };
  // How the link speaks. A descriptor or standard input and output that is
  // a socket speaks telnet once its peer does (telnet_codec.h): it may be
  // the caller's own connection, which the BBS has set up, or a relay on
  // which the BBS did the telnet itself. The BBSes that wait for the door
  // to connect back decode telnet themselves and pass the caller's bytes as
  // they are, so tcp: is raw. ":telnet" (telnet from the start, with the
  // door's offers) or ":raw" at the end of the name says otherwise.
  enum class Telnet { kWhenSocket, kOn, kOff };
  Kind kind = Kind::kDevice;
  Telnet telnet = Telnet::kOff;
  std::string device;   // kDevice
  int descriptor = -1;  // kDescriptor
  std::string host;     // kTcp (without brackets)
  std::string port;     // kTcp
};

// Reads a connection's name; nullopt when it is malformed (fd: without a
// number, tcp: without host or port, an empty name).
std::optional<LinkName> ParseLinkName(std::string_view text);

// The environment as the door sees it.
using Environment =
    std::function<std::optional<std::string>(const std::string& name)>;

// The name of the connection that Open with this port and FOSSIL flag uses.
std::string LinkNameFor(const Environment& environment, int port, int fossil);

// The highest port number looked at when every possible link is wanted.
constexpr int kHighestPort = 255;

// Every connection this run could use as its link, from the environment:
// in FOSSIL mode TARVEL_FOSSIL (or stdio when it is unset), and whatever
// TARVEL_FOSSIL and any TARVEL_COM<n> name in either mode. Ports without a
// TARVEL_COM<n> are left out: their defaults are serial devices by name.
std::vector<LinkName> PossibleLinks(const Environment& environment,
                                    bool fossilMode);

}  // namespace serial
