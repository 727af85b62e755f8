// SPDX-License-Identifier: MIT
// The host's clock: local time from the system, waits in poll().
#pragma once

#include "dosio/clock.h"

namespace dosio {

class HostClock : public Clock {
 public:
  ClockReading Now() override;
  std::int64_t SteadyMs() override;
  bool Wait(int ms, std::span<const serial::HostHandle> ready) override;
};

}  // namespace dosio
