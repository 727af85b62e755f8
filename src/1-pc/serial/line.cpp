// SPDX-License-Identifier: MIT
// The byte lines under the serial component and their waits.
#include "serial/line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "serial/hangup_signals.h"

namespace serial {
namespace {

// A failed fstat counts as "not a socket", so such a descriptor goes through plain read and write.
bool IsSocketFd(int fd) {
  struct stat info;
  return ::fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
}

// The errors that mean the caller's side is gone.
bool IsHangUpError(int error) {
  return error == EIO || error == EPIPE || error == ECONNRESET ||
         error == ENOTCONN || error == ENXIO || error == ETIMEDOUT ||
         error == EBADF || error == EINVAL;
}

// Returns the flags from before the change, or -1 if they could not be read; Detach skips the
// restore on a negative value.
int SetNonBlocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) == 0)
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  return flags;
}

}  // namespace

std::int64_t MonotonicMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // The cast comes first so the multiplication is done in 64 bits: 12 s and 345678901 ns give
  // 12345.
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::unique_ptr<Line> Line::Make(int inputFd, int outputFd, bool owned,
                                 const ModemLinesFor& modemLines) {
  if (::isatty(inputFd))
    return MakeTtyLine(inputFd, outputFd, owned, modemLines);
  return MakeStreamLine(inputFd, outputFd, owned);
}

Line::Line(int inputFd, int outputFd, bool owned)
    : inputFd_(inputFd),
      outputFd_(outputFd),
      owned_(owned),
      socket_(IsSocketFd(inputFd)) {}

Line::~Line() {
  // Runs even when the descriptors are not owned, and before any close, since the flags can only
  // be restored on open descriptors.
  Line::Detach();
  if (!owned_) return;
  ::close(inputFd_);
  // One descriptor serving both ways must be closed once; a second close could hit an unrelated
  // file that has since reused the number.
  if (outputFd_ != inputFd_) ::close(outputFd_);
}

void Line::Attach(int) {
  if (attached_) return;
  // The descriptors may be shared with the BBS: their flags are given back
  // by Detach.
  savedInputFlags_ = SetNonBlocking(inputFd_);
  // A second F_GETFL on the same descriptor would already see O_NONBLOCK and save the wrong state.
  savedOutputFlags_ =
      outputFd_ == inputFd_ ? savedInputFlags_ : SetNonBlocking(outputFd_);
  attached_ = true;
}

void Line::Detach() {
  if (!attached_) return;
  // Input is restored last on purpose. If the two descriptors are duplicates sharing one set of
  // flags, the output copy was saved after O_NONBLOCK went on, and only the input copy holds the
  // original.
  if (savedOutputFlags_ >= 0 && outputFd_ != inputFd_)
    ::fcntl(outputFd_, F_SETFL, savedOutputFlags_);
  if (savedInputFlags_ >= 0) ::fcntl(inputFd_, F_SETFL, savedInputFlags_);
  attached_ = false;
}

// Returns false only on a hang-up, and bytes read before it stay appended. The limit counts this
// call's bytes, not the string's length. emptied_ is set only when the descriptor ran dry, so
// stopping at the limit leaves it false.
bool Line::ReadAvailable(std::string& bytes, std::size_t limit) {
  emptied_ = false;
  if (hungUp_) return false;
  char buffer[4096];
  std::size_t taken = 0;
  while (taken < limit) {
    // With a limit of 5000, a full first read takes 4096 and the next asks for 904.
    std::size_t want = std::min(sizeof buffer, limit - taken);
    ssize_t got = socket_ ? ::recv(inputFd_, buffer, want, MSG_DONTWAIT)
                          : ::read(inputFd_, buffer, want);
    if (got > 0) {
      bytes.append(buffer, static_cast<std::size_t>(got));
      taken += static_cast<std::size_t>(got);
      continue;
    }
    if (got == 0) {
      MarkHungUp();
      return false;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      emptied_ = true;
      break;
    }
    if (IsHangUpError(errno)) {
      MarkHungUp();
      return false;
    }
    break;
  }
  return true;
}

// Polls without waiting and consumes nothing, so a closed far side is noticed while unread input
// would still hide it from ReadAvailable.
bool Line::GoneBehindInput() {
  if (hungUp_) return true;
  pollfd fd{inputFd_, POLLIN | POLLRDHUP, 0};
  if (::poll(&fd, 1, 0) == 1 &&
      (fd.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) != 0)
    MarkHungUp();
  return hungUp_;
}

long Line::WriteOnce(std::string_view bytes) {
  for (;;) {
    ssize_t put = socket_ ? ::send(outputFd_, bytes.data(), bytes.size(),
                                   MSG_NOSIGNAL | MSG_DONTWAIT)
                          : ::write(outputFd_, bytes.data(), bytes.size());
    if (put >= 0) return static_cast<long>(put);
    // After a hang-up signal the write is not retried: 0 goes back, and WriteAll sees the signal
    // at the top of its loop.
    if (errno == EINTR && !HangupSignals::Raised()) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    if (IsHangUpError(errno)) MarkHungUp();
    return -1;
  }
}

std::size_t Line::WriteSome(std::string_view bytes) {
  if (hungUp_ || bytes.empty()) return 0;
  long put = WriteOnce(bytes);
  return put > 0 ? static_cast<std::size_t>(put) : 0;
}

// True does not prove everything was sent: gaveUp_ marks a hold that ran out. A negative holdMs
// sets no deadline; 0 gives up the first time the line is full.
bool Line::WriteAll(std::string_view bytes, std::int64_t holdMs) {
  waitedForRoom_ = false;
  gaveUp_ = false;
  std::int64_t until = holdMs < 0 ? -1 : MonotonicMs() + holdMs;
  while (!bytes.empty()) {
    if (hungUp_ || HangupSignals::Raised() || !CarrierDetect()) return false;
    long put = WriteOnce(bytes);
    if (put < 0) return false;
    if (put > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
      continue;
    }
    // The line is full (the caller's XOFF, CTS low, a full socket): wait
    // for room, or for the caller's side to hang up.
    waitedForRoom_ = true;
    int waitMs = RecheckMs();
    if (until >= 0) {
      std::int64_t left = until - MonotonicMs();
      if (left <= 0) {
        gaveUp_ = true;
        return true;
      }
      // A recheck of 1000 ms with 250 ms left waits 250.
      if (waitMs < 0 || left < waitMs) waitMs = static_cast<int>(left);
    }
    // The input entry requests no events because poll reports hang-ups and errors regardless;
    // asking for POLLIN would wake the wait on every unread byte.
    pollfd fds[2] = {{outputFd_, POLLOUT, 0}, {inputFd_, 0, 0}};
    nfds_t count = inputFd_ == outputFd_ ? 1 : 2;
    int ready = PollUnlessHungUp(fds, count, waitMs);
    if (ready < 0) {
      if (errno == EINTR) continue;  // the loop looks at the signal
      return false;
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents & (POLLHUP | POLLERR | POLLNVAL)) {
        // A terminal that hung up may still take bytes: it is gone anyway.
        MarkHungUp();
        return false;
      }
    }
  }
  return true;
}

}  // namespace serial
