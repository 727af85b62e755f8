// SPDX-License-Identifier: MIT
// Erasing from a position to the end of its line on both screens.
#pragma once

namespace tarvel {
struct Door;
}

namespace clreol {

void ClearToEndOfLine(tarvel::Door& door, int row, int column, int background);

}  // namespace clreol
