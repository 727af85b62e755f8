// SPDX-License-Identifier: MIT
// The host clock's waits and the hang-up signals: a signal ends the wait in
// progress, and one that came just before the wait began ends it too.
#include "dosio/host_clock.h"

#include <gtest/gtest.h>

#include <csignal>

#include "serial/hangup_signals.h"

namespace {

TEST(HostClock, AHangUpJustBeforeAWaitEndsItAndTheNextWaitSleeps) {
  for (int signal : {SIGHUP, SIGTERM}) {
    serial::HangupSignals signals;
    dosio::HostClock clock;
    // Delivered at once: after the door last looked at its carrier, before
    // its wait begins.
    ::raise(signal);
    EXPECT_TRUE(clock.Wait(3000, {})) << signal;
    // The signal ended one wait; the next sleeps its time out.
    EXPECT_FALSE(clock.Wait(20, {})) << signal;
  }
}

}  // namespace
