// SPDX-License-Identifier: MIT
// The journal's one rule for every line it takes (journal.h).
#include "dosio/journal.h"

namespace dosio {

std::string Journal::JournalText(std::string_view line) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(line.size());
  for (char c : line) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      text += c;
      continue;
    }
    text += "\\x";
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

}  // namespace dosio
