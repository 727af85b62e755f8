// SPDX-License-Identifier: MIT
// The connection of a tcp: link to the BBS's port.
#include "serial/tcp_connect.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "serial/hangup_signals.h"

namespace serial {
namespace {

// Connects within the time-out; answers the error number, or 0.
int ConnectWithin(int fd, const sockaddr* address, socklen_t length,
                  int timeoutMs) {
  if (::connect(fd, address, length) == 0) return 0;
  // The socket is non-blocking, so an attempt still under way shows as EINPROGRESS; any other
  // error is final for this address.
  if (errno != EINPROGRESS) return errno;
  pollfd polled{fd, POLLOUT, 0};
  int ready = PollUnlessHungUp(&polled, 1, timeoutMs);
  if (ready == 0) return ETIMEDOUT;
  if (ready < 0) return errno;
  // Writability tells only that the attempt has ended, not how: SO_ERROR then holds 0 for a
  // connection or, say, ECONNREFUSED.
  int error = 0;
  socklen_t size = sizeof error;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
  return error;
}

}  // namespace

// The descriptor returned is the caller's to close and is still non-blocking; on success `problem`
// is left as it was.
int ConnectTcp(const std::string& host, const std::string& port,
               std::string& problem) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (int error = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
      error != 0) {
    // getaddrinfo has error numbers of its own, which strerror would misread.
    problem = ::gai_strerror(error);
    return -1;
  }
  int connected = -1;
  int lastError = ECONNREFUSED;
  for (addrinfo* address = found; address != nullptr;
       address = address->ai_next) {
    int fd = ::socket(address->ai_family,
                      address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                      address->ai_protocol);
    if (fd < 0) {
      lastError = errno;
      continue;
    }
    // Each address has the time-out to itself: two that never answer can take 2 x 10000 ms before
    // the door gives up.
    int error = ConnectWithin(fd, address->ai_addr, address->ai_addrlen,
                              kConnectTimeoutMs);
    if (error == 0) {
      int on = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      connected = fd;
      break;
    }
    lastError = error;
    ::close(fd);
  }
  ::freeaddrinfo(found);
  // Only the failure of the last address tried is told.
  if (connected < 0) problem = std::strerror(lastError);
  return connected;
}

}  // namespace serial
