// SPDX-License-Identifier: MIT
// SIGHUP and SIGTERM raise the carrier-loss event; SIGPIPE is ignored.
#include "serial/hangup_signals.h"

#include <cerrno>
#include <csignal>
#include <ctime>

namespace serial {
namespace {

// The one piece of state a signal handler can reach.
volatile std::sig_atomic_t hangupRaised = 0;

void OnHangup(int) { hangupRaised = 1; }

sigset_t HangupSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGTERM);
  return set;
}

// Installs the handlers, keeping the earlier ones where asked.
void Install(struct sigaction* previousHup, struct sigaction* previousTerm,
             struct sigaction* previousPipe) {
  struct sigaction action {};
  action.sa_handler = OnHangup;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: waits end with EINTR
  sigaction(SIGHUP, &action, previousHup);
  sigaction(SIGTERM, &action, previousTerm);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, previousPipe);
  // A BBS may start the door with the signals blocked; they must get through.
  sigset_t set = HangupSet();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace

void CatchHangupsFromTheStart() { Install(nullptr, nullptr, nullptr); }

HangupSignals::HangupSignals() {
  Install(&previousHup_, &previousTerm_, &previousPipe_);
  // A signal already caught by an outer instance, or since the program's
  // start, stays remembered.
  if (previousHup_.sa_handler != OnHangup) hangupRaised = 0;
}

HangupSignals::~HangupSignals() {
  sigaction(SIGPIPE, &previousPipe_, nullptr);
  sigaction(SIGTERM, &previousTerm_, nullptr);
  sigaction(SIGHUP, &previousHup_, nullptr);
  if (previousHup_.sa_handler != OnHangup) hangupRaised = 0;
}

bool HangupSignals::Raised() { return hangupRaised != 0; }

int PollUnlessHungUp(pollfd* fds, nfds_t count, int timeoutMs) {
  sigset_t hangup = HangupSet();
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &hangup, &previous);
  if (hangupRaised != 0) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = EINTR;
    return -1;
  }
  // The wait runs with the mask as it was, so the signals come in there.
  sigset_t during = previous;
  sigdelset(&during, SIGHUP);
  sigdelset(&during, SIGTERM);
  timespec timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
  int ready = ::ppoll(fds, count, timeoutMs < 0 ? nullptr : &timeout, &during);
  int error = errno;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = error;
  return ready;
}

}  // namespace serial
