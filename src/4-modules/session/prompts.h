// SPDX-License-Identifier: MIT
// The two one-key prompts on the bottom row of the text window.
#pragma once

namespace tarvel {
struct Door;
}

namespace session {

void WaitForEnter(tarvel::Door& door);
void AskContinueOrExit(tarvel::Door& door);

}  // namespace session
