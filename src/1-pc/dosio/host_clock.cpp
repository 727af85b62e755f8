// SPDX-License-Identifier: MIT
// The host clock: local time of day, a steady scale, and waits in poll().
#include "dosio/host_clock.h"

#include <poll.h>
#include <sys/time.h>
#include <time.h>

#include <cerrno>
#include <vector>

#include "serial/hangup_signals.h"
#include "serial/line.h"

namespace dosio {

ClockReading HostClock::Now() {
  struct timeval now;
  ::gettimeofday(&now, nullptr);
  struct tm local;
  ::localtime_r(&now.tv_sec, &local);
  ClockReading r;
  r.year = local.tm_year + 1900;
  r.month = local.tm_mon + 1;
  r.day = local.tm_mday;
  r.hour = local.tm_hour;
  r.minute = local.tm_min;
  r.second = local.tm_sec;
  r.millisecond = static_cast<int>(now.tv_usec / 1000);
  return r;
}

std::int64_t HostClock::SteadyMs() { return serial::MonotonicMs(); }

bool HostClock::Wait(int ms, std::span<const serial::HostHandle> ready) {
  std::vector<pollfd> polled;
  for (serial::HostHandle handle : ready)
    if (handle.Present()) polled.push_back({handle.Descriptor(), POLLIN, 0});
  // A hang-up signal ends the wait, also one that came after the door last
  // looked at its carrier and before this wait began.
  int wake = serial::HangupWakeFd();
  if (wake >= 0) polled.push_back({wake, POLLIN, 0});
  int ended = ::poll(polled.data(), polled.size(), ms < 0 ? 0 : ms);
  if (wake >= 0 && ended > 0 && (polled.back().revents & POLLIN) != 0) {
    serial::TakeHangupWake();
    return true;
  }
  if (ended > 0) return true;
  // A signal (SIGHUP, SIGTERM) ends the wait so the door can act on it.
  return ended < 0 && errno == EINTR;
}

}  // namespace dosio
