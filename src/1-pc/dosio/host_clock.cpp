// SPDX-License-Identifier: MIT
// The host clock: local time of day, a steady scale, and waits in poll().
#include "dosio/host_clock.h"

#include <poll.h>
#include <sys/time.h>
#include <time.h>

#include <cerrno>
#include <vector>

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
  std::int64_t until = SteadyMs() + (ms < 0 ? 0 : ms);
  for (;;) {
    std::int64_t left = until - SteadyMs();
    if (left < 0) left = 0;
    int ready = ::poll(polled.data(), polled.size(), static_cast<int>(left));
    if (ready > 0) return true;
    if (ready == 0) return false;
    // A signal (SIGHUP, SIGTERM) ends the wait so the door can act on it.
    if (errno == EINTR) return true;
    return false;
  }
}

}  // namespace dosio
