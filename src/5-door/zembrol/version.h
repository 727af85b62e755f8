// SPDX-License-Identifier: MIT
// The door's version: on the status line beside its name, in
// `zembrol --version`, and (read from this line by the build) the version
// of its package.
#pragma once

namespace zembrol {

inline constexpr char kVersion[] = "1.0";

}  // namespace zembrol
