// SPDX-License-Identifier: MIT
// SIGHUP and SIGTERM raise the carrier-loss event; SIGPIPE is ignored.
#include "serial/hangup_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

namespace serial {
namespace {

// The one piece of state a signal handler can reach.
volatile std::sig_atomic_t hangupRaised = 0;
// The pipe a signal writes a byte into, so that a wait that was about to
// begin when it came ends too (its two ends, or -1 before it is made).
int wakeRead = -1;
int wakeWrite = -1;

void OnHangup(int) {
  hangupRaised = 1;
  if (wakeWrite >= 0) {
    int saved = errno;
    char byte = 1;
    // A full pipe already wakes the next wait: a lost byte does no harm.
    (void)!::write(wakeWrite, &byte, 1);
    errno = saved;
  }
}

// The wake pipe, made once for the program, before the handlers that write
// into it; both ends stay out of the programs the door starts.
void MakeWakePipe() {
  if (wakeRead >= 0) return;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  wakeRead = ends[0];
  wakeWrite = ends[1];
}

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
  MakeWakePipe();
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

// A signal that came before this instance, or during it, is forgotten:
// neither the flag nor a wake is left behind for the next.
void Forget() {
  hangupRaised = 0;
  TakeHangupWake();
}

}  // namespace

void CatchHangupsFromTheStart() { Install(nullptr, nullptr, nullptr); }

HangupSignals::HangupSignals() {
  Install(&previousHup_, &previousTerm_, &previousPipe_);
  // A signal already caught by an outer instance, or since the program's
  // start, stays remembered.
  if (previousHup_.sa_handler != OnHangup) Forget();
}

HangupSignals::~HangupSignals() {
  sigaction(SIGPIPE, &previousPipe_, nullptr);
  sigaction(SIGTERM, &previousTerm_, nullptr);
  sigaction(SIGHUP, &previousHup_, nullptr);
  if (previousHup_.sa_handler != OnHangup) Forget();
}

bool HangupSignals::Raised() { return hangupRaised != 0; }

int HangupWakeFd() { return wakeRead; }

void TakeHangupWake() {
  if (wakeRead < 0) return;
  char bytes[64];
  while (::read(wakeRead, bytes, sizeof bytes) > 0) {
  }
}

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
