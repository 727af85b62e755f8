// SPDX-License-Identifier: MIT
// The door exit: the one ordinary way out of a run, and the carrier-loss
// handler that leads into it.
#pragma once

#include <string>

namespace tarvel {
struct Door;
}  // namespace tarvel

namespace session {
// Ends the door with a flag: "Y" shows the farewell, "G" hangs up, any other
// text ("N") ends quietly. Writes the drop file back; never returns.
[[noreturn]] void EndDoor(tarvel::Door& door, const std::string& flag);
// Runs when the carrier is gone; ends the door through EndDoor with "N".
[[noreturn]] void HandleCarrierLoss(tarvel::Door& door);
// Gives the link the exit's endings: HandleCarrierLoss on a lost carrier,
// EndDoor with "N" on a hang-up signal. Start-up does it first.
void SetLinkEndings(tarvel::Door& door);

}  // namespace session
