// Saving the local text screen and sending it to both screens again.
#pragma once

#include <array>
#include <cstdint>

namespace tarvel {
struct Door;
}

namespace scrsave {

// 2000 cells, character in the low byte, attribute in the high byte.
using ScreenBuffer = std::array<std::uint16_t, 2000>;

// Copies the cells of the visible page (the only page the door uses).
void SaveScreen(tarvel::Door& door, ScreenBuffer& buffer);
void ResendScreen(tarvel::Door& door, const ScreenBuffer& buffer);

}  // namespace scrsave
