// SPDX-License-Identifier: MIT
// Saving the local text screen and sending it to both screens again.
#pragma once

#include <array>
#include <cstdint>

#include "dosio/routines.h"

namespace tarvel {
struct Door;
}

namespace scrsave {

// The screen's cells as CopyScreenPage leaves them.
using ScreenBuffer = dosio::ScreenPage;

// Copies the cells of the visible page (the only page the door uses).
void SaveScreen(tarvel::Door& door, ScreenBuffer& buffer);
void ResendScreen(tarvel::Door& door, const ScreenBuffer& buffer);

}  // namespace scrsave
