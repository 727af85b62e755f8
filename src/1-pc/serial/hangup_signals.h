// SPDX-License-Identifier: MIT
// The door's hang-up signals. A BBS tells a door that the caller is gone,
// or that it must end, with SIGHUP or SIGTERM; the door takes either as the
// carrier going, so it still writes the drop file back and ends in order.
// SIGPIPE is ignored: a write to a vanished caller fails with EPIPE instead.
// The handlers are installed without SA_RESTART, so a wait in poll() ends
// with EINTR when a signal comes.
#pragma once

#include <poll.h>
#include <signal.h>

namespace serial {

// Installs the handlers for its lifetime and restores the earlier ones when
// it goes. The signal is remembered until then.
class HangupSignals {
 public:
  HangupSignals();
  ~HangupSignals();
  HangupSignals(const HangupSignals&) = delete;
  HangupSignals& operator=(const HangupSignals&) = delete;

  // True once SIGHUP or SIGTERM has come.
  static bool Raised();

 private:
  struct sigaction previousHup_ {};
  struct sigaction previousTerm_ {};
  struct sigaction previousPipe_ {};
};

// Installs the handlers for the rest of the program, before anything else
// of it runs: the door's first step (main.cpp runs it from .preinit_array),
// so that a hang-up in the first moments after exec is taken as the carrier
// going too, never by the signal's own action. A HangupSignals made later
// keeps a signal that came meanwhile.
void CatchHangupsFromTheStart();

// A descriptor that turns readable when a hang-up signal comes, for a wait
// in poll() to watch beside its own: a signal that comes just before the
// wait begins still ends it. -1 before the handlers are installed.
int HangupWakeFd();
// Empties the wake descriptor: each signal ends one wait, and the waits
// after it sleep their full time again.
void TakeHangupWake();

// poll(), unless a hang-up signal has come: then, or when one comes during
// the wait, it answers -1 with errno EINTR. The check and the wait are one
// step (the signals are held back between them), so no signal slips by.
int PollUnlessHungUp(pollfd* fds, nfds_t count, int timeoutMs);

}  // namespace serial
