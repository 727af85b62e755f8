// SPDX-License-Identifier: MIT
// Learning whether the caller's terminal answers ANSI.
#pragma once

namespace tarvel {
struct Door;
}

namespace display {

void DetectAnsi(tarvel::Door& door);

}  // namespace display
