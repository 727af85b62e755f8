// SPDX-License-Identifier: MIT
// The links of links.h that the end-to-end tests hand the door.
#include "links.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fakes {
namespace {

// How long a BBS waits for the door to connect back.
constexpr int kConnectMs = 15000;

}  // namespace

// Joins the two halves of a link: Hand puts any descriptors into the launch, and Name decides how
// the door hears of them. TcpConnection and DevicePty hand over nothing and are reached by name
// alone.
void Link::Prepare(DoorLaunch& launch) {
  Hand(launch);
  std::string name = Name();
  if (name.empty())
    launch.arguments.push_back("/FD");
  else
    launch.environment["TARVEL_COM1"] = name;
}

void StdioPty::Hand(DoorLaunch& launch) {
  // A pty's slave carries both directions, so one descriptor serves as input and output.
  launch.stdinFd = pty_.Slave();
  launch.stdoutFd = pty_.Slave();
}

// ends_[0] stays with the caller and ends_[1] is for the door. Close-on-exec keeps these original
// numbers from staying open across an exec.
InheritedSocket::InheritedSocket(int number, std::string speech, bool relay)
    : number_(number), speech_(std::move(speech)), relay_(relay) {
  ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends_);
}

InheritedSocket::~InheritedSocket() {
  HangUp();
  CloseDoorEnd();
}

void InheritedSocket::Hand(DoorLaunch& launch) {
  // The pair reads: the descriptor here, then the number the door is to find it under.
  launch.descriptors.emplace_back(ends_[1], number_);
}

std::string InheritedSocket::Name() const {
  // Gives "fd:3", or "fd:3:raw" with that speech. relay_ is left out, so only Telnet() differs for
  // a relay.
  return "fd:" + std::to_string(number_) + speech_;
}

// Call this only after the launch: it closes ends_[1] and sets it to -1, so a later Hand would
// have no socket to give.
bool InheritedSocket::Connect() {
  // Only the door holds its end now, so its end is the connection's end.
  CloseDoorEnd();
  return true;
}

// The -1 makes a second call harmless. The destructor calls this again after a test has hung up,
// and by then the old number may belong to another descriptor.
void InheritedSocket::HangUp() {
  if (ends_[0] >= 0) ::close(ends_[0]);
  ends_[0] = -1;
}

void InheritedSocket::CloseDoorEnd() {
  if (ends_[1] >= 0) ::close(ends_[1]);
  ends_[1] = -1;
}

TcpConnection::TcpConnection(std::string speech) : speech_(std::move(speech)) {
  // The port is left at 0, so the system picks a free one and tests can run side by side.
  // Listening starts here, so the door can connect before Connect accepts it.
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener_, 1);
  // getsockname reads the size as the room available, then fills in the port that was chosen.
  socklen_t size = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
  port_ = ntohs(address.sin_port);
}

TcpConnection::~TcpConnection() {
  // HangUp ends only the accepted connection; the listener stays open until here.
  HangUp();
  ::close(listener_);
}

std::string TcpConnection::Name() const {
  return "tcp:127.0.0.1:" + std::to_string(port_) + speech_;
}

bool TcpConnection::Connect() {
  pollfd waiting{listener_, POLLIN, 0};
  // A timeout gives 0 and a failure -1, so both return false. Without the poll, accept4 would
  // block for good when the door never connects.
  if (::poll(&waiting, 1, kConnectMs) != 1) return false;
  connection_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  return connection_ >= 0;
}

void TcpConnection::HangUp() {
  if (connection_ >= 0) ::close(connection_);
  connection_ = -1;
}

std::unique_ptr<Link> MakeLink(const std::string& kind) {
  if (kind == "StdioPty") return std::make_unique<StdioPty>();
  if (kind == "DevicePty") return std::make_unique<DevicePty>();
  if (kind == "InheritedSocket") return std::make_unique<InheritedSocket>();
  if (kind == "InheritedSocketRaw")
    return std::make_unique<InheritedSocket>(3, ":raw");
  if (kind == "InheritedSocketRelay")
    return std::make_unique<InheritedSocket>(3, "", true);
  if (kind == "TcpConnectionTelnet")
    return std::make_unique<TcpConnection>(":telnet");
  return std::make_unique<TcpConnection>();
}

}  // namespace fakes
