// SPDX-License-Identifier: MIT
// The door's command line, read once: main reads it before the PC is set
// up, the host set-up takes the switches it needs from it, and start-up
// takes the rest into DoorState.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvel {

struct CommandLine {
  std::string tail;            // leading blanks removed, upper-cased
  std::string configFileName;  // the first word
  bool local = false;          // LOCAL anywhere in the tail
  std::int16_t useFossil = 0;  // 1 for /FD anywhere in the tail
  // Where the IRQ number comes from: nowhere, the environment variable IRQ
  // (%IRQ%), or the text `irqText` (two characters after the first slash,
  // or the tail's first two without one).
  enum class IrqSource {
    kNone,
    kEnvironment,
    kText
  } irqSource = IrqSource::kNone;
  std::string irqText;
};

// `rawTail` is the command tail as DOS passes it (the words after the
// program name, joined by blanks).
CommandLine ParseCommandLine(std::string_view rawTail);

}  // namespace tarvel
