// SPDX-License-Identifier: MIT
// The serial operations as the door calls them, each followed by the
// carrier-loss check: when the event has been raised and the handler is
// armed, the door ends through the carrier-loss ending start-up gave the
// link (tarvel/link.h).
#pragma once

#include <string_view>

namespace tarvel {

struct Door;

// Acts on the carrier-loss event after a serial operation.
void TakeCarrierEvent(Door& door);

// For work that calls no serial operation for a while (a file being read):
// looks at the carrier as a pass of GetInput does. In a run without
// a link (a local run) the BBS's hang-up signal (SIGHUP, SIGTERM) ends the
// door the way its own end does.
void TakeHangUp(Door& door);

// The caller's next key, 0 when none is waiting: what the caller sent,
// every complete cursor-position report taken out (serial/cursor_reports.h).
// Whatever reads the caller's typing reads it so; only the ANSI detection
// reads the link's bytes themselves.
int ReadCallerKey(Door& door);
// 1 when the caller has sent something not taken yet.
int CallerKeyWaiting(Door& door);

// Tells the link how long the caller may hold this send (LimitOutputHold),
// then sends: the one place the door's output meets a held line.
void SerialSend(Door& door, std::string_view bytes);
int SerialByteWaiting(Door& door);
int SerialReadByte(Door& door);
int SerialCarrierLost(Door& door);
void SerialPurgeInput(Door& door);

}  // namespace tarvel
