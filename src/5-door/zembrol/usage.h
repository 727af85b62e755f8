// SPDX-License-Identifier: MIT
// What the door answers a person at a shell who asks about it, before
// anything of the door runs and without touching a file: --help prints the
// NAME and SYNOPSIS of its manual page (man/zembrol.1) as man shows them,
// then the switches and the environment variables a line each; --version
// its version.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zembrol {

// The text for standard output when the command line's first word is
// --help or --version; nullopt for a door's command line. `words` are the
// arguments without the program's name.
std::optional<std::string> InformationFor(
    const std::vector<std::string>& words);

}  // namespace zembrol
