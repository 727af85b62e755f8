// SPDX-License-Identifier: MIT
// A host object the door hands from one service of the PC to another: the
// caller's link or the sysop's keyboard to wait on, the sysop's terminal to
// give to a shell. Only the host that made a handle looks inside it (the
// Linux host keeps a file descriptor there, a Windows host would keep a
// handle); the floors above the PC only pass it along and ask whether it is
// there, so no floor above knows which host it runs on.
#pragma once

#include <cstdint>

namespace serial {

class HostHandle {
 public:
  // No object: nothing to wait on, no terminal.
  constexpr HostHandle() = default;

  constexpr bool Present() const { return value_ != kNone; }
  friend constexpr bool operator==(HostHandle, HostHandle) = default;

  // The Linux host's side: a file descriptor, none when negative.
  static constexpr HostHandle OfDescriptor(int fd) {
    return HostHandle(fd < 0 ? kNone : fd);
  }
  constexpr int Descriptor() const {
    return Present() ? static_cast<int>(value_) : -1;
  }

 private:
  static constexpr std::intptr_t kNone = -1;
  constexpr explicit HostHandle(std::intptr_t value) : value_(value) {}
  std::intptr_t value_ = kNone;
};

}  // namespace serial
