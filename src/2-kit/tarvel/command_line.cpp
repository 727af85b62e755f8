// SPDX-License-Identifier: MIT
// The command tail's switches, as start-up has always searched for them.
#include "tarvel/command_line.h"

#include "tarvel/text.h"

namespace tarvel {

// The searches run on the upper-cased tail, so switches match in either case.
CommandLine ParseCommandLine(std::string_view rawTail) {
  CommandLine line;
  line.tail = Upper(TrimLeft(rawTail));
  const std::string& tail = line.tail;
  // Without a slash or an asterisk the IRQ source stays kNone, even when %IRQ% is there.
  if (tail.find('/') != std::string::npos ||
      tail.find('*') != std::string::npos) {
    if (tail.find("%IRQ%") != std::string::npos) {
      line.irqSource = CommandLine::IrqSource::kEnvironment;
    } else if (std::size_t slash = tail.find('/'); slash != std::string::npos) {
      line.irqSource = CommandLine::IrqSource::kText;
      // "/5 LOCAL" gives "5 "; a slash that ends the tail gives an empty text, as substr may start
      // at the size.
      line.irqText = tail.substr(slash + 1, 2);
    } else {
      line.irqSource = CommandLine::IrqSource::kText;
      line.irqText = tail.substr(0, 2);
    }
  }
  line.useFossil = tail.find("/FD") != std::string::npos ? 1 : 0;
  line.configFileName = tail.substr(0, tail.find(' '));
  line.local = tail.find("LOCAL") != std::string::npos;
  return line;
}

}  // namespace tarvel
