// SPDX-License-Identifier: MIT
// Showing a text or ANSI screen file to the caller and on the local screen.
#pragma once

#include <string>

namespace tarvel {
struct Door;
}

namespace session {

// mode 1: clear first; 2: each line through SendText; other: cursor home.
void DisplayTextFile(tarvel::Door& door, std::string& name, int pauseAtEnd,
                     int mode);
// Sends a file in blocks of 256 bytes; endMode 1 waits for Enter, 2 for a key.
void DisplayFileBlocks(tarvel::Door& door, std::string& name, int endMode);

}  // namespace session
