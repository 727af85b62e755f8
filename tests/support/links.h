// SPDX-License-Identifier: MIT
// The ways a BBS hands its caller to the door, for end-to-end tests: a pty
// on standard input and output (/FD), a pty standing in for the serial
// device the door opens by name, a socket left open on a descriptor
// (fd:<k>), and a port on which the BBS waits for the door to connect
// (tcp:<host>:<port>). Each hands its end to the door's launch, tells the
// door its name, makes the caller's side ready once the door runs, and
// hangs up.
#pragma once

#include <memory>
#include <string>

#include "run_door.h"

namespace fakes {

class Link {
 public:
  virtual ~Link() = default;
  // Hands the door its end: standard input and output, or a descriptor.
  virtual void Hand(DoorLaunch& launch) = 0;
  // The link's name as the door is told it (TARVEL_COM1's value); "" when
  // the door takes standard input and output by /FD.
  virtual std::string Name() const = 0;
  // The usual launch: the end handed over, then TARVEL_COM1 set to the
  // name, or /FD after the arguments.
  void Prepare(DoorLaunch& launch);
  // After the door has started: makes the caller's side ready.
  virtual bool Connect() { return true; }
  virtual int CallerFd() const = 0;
  // The caller's side speaks telnet.
  virtual bool Telnet() const = 0;
  // The caller's side hangs up.
  virtual void HangUp() = 0;
  // The terminal the door was given, for its settings; nullptr for a socket.
  virtual const PtyPair* Terminal() const { return nullptr; }
};

// A link on a pty: the caller has its master side, the door its slave.
class PtyLink : public Link {
 public:
  int CallerFd() const override { return pty_.Master(); }
  bool Telnet() const override { return false; }
  void HangUp() override { pty_.CloseMaster(); }
  const PtyPair* Terminal() const override { return &pty_; }

 protected:
  PtyPair pty_;
};

// A BBS that runs its doors under a pty on standard input and output.
class StdioPty : public PtyLink {
 public:
  void Hand(DoorLaunch& launch) override;
  std::string Name() const override { return ""; }
};

// A pty standing in for the serial device the door opens by name.
class DevicePty : public PtyLink {
 public:
  void Hand(DoorLaunch&) override {}
  std::string Name() const override { return pty_.SlaveName(); }
};

// A socket the BBS leaves open as descriptor `number`: the telnet caller's
// own connection, or with `speech` ":raw" one whose telnet the BBS decodes.
// With `relay` the door is given the plain name, but the far side is a
// relay that did the telnet itself (a passthru): it passes the caller's
// decoded bytes and escapes every 0xFF for the caller on its own.
class InheritedSocket : public Link {
 public:
  explicit InheritedSocket(int number = 3, std::string speech = "",
                           bool relay = false);
  ~InheritedSocket() override;
  void Hand(DoorLaunch& launch) override;
  std::string Name() const override;
  bool Connect() override;
  int CallerFd() const override { return ends_[0]; }
  bool Telnet() const override { return speech_ != ":raw" && !relay_; }
  void HangUp() override;

 private:
  void CloseDoorEnd();
  int number_;
  std::string speech_;
  bool relay_;
  int ends_[2] = {-1, -1};
};

// A BBS that waits on a loopback TCP port for the door to connect. It
// decodes its callers' telnet itself, so the connection is raw, unless
// `speech` is ":telnet".
class TcpConnection : public Link {
 public:
  explicit TcpConnection(std::string speech = "");
  ~TcpConnection() override;
  void Hand(DoorLaunch&) override {}
  std::string Name() const override;
  bool Connect() override;
  int CallerFd() const override { return connection_; }
  bool Telnet() const override { return speech_ == ":telnet"; }
  void HangUp() override;

 private:
  std::string speech_;
  int listener_ = -1;
  int connection_ = -1;
  int port_ = 0;
};

// A link by its kind's name: "StdioPty", "DevicePty", "InheritedSocket",
// "InheritedSocketRaw", "InheritedSocketRelay", "TcpConnection",
// "TcpConnectionTelnet".
std::unique_ptr<Link> MakeLink(const std::string& kind);

}  // namespace fakes
