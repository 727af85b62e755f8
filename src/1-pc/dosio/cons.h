// SPDX-License-Identifier: MIT
// The CONS: device with its ANSI driver: bytes written to the console are
// interpreted the way the DOS ANSI driver did and land on the video memory.
// Sequences: cursor position (H, f), up/down/right/left (A B C D), save and
// restore (s u), erase display (J) and line (K), SGR 0/1/5/7/30-37/40-47;
// controls CR, LF, BS, BEL, TAB and FF. Every other byte, 0x80 to 0xFF
// included, is a CP437 character. Text scrolls inside the text window.
// The parser is pure: it does no I/O, so it can be tested and fuzzed on bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dosio/video.h"

namespace dosio {

class ConsDevice {
 public:
  explicit ConsDevice(VideoMemory& video) : video_(video) {}
  // Writes bytes to the console. A sequence split across writes is resumed.
  void Write(std::string_view bytes);
  // Write followed by CR LF, as a line written to the device.
  void WriteLine(std::string_view bytes);

 private:
  void Byte(unsigned char c);
  // A whole sequence that starts at `at` (its ESC) and ends before `end`,
  // acted on at once; the byte after it, or nullptr when the sequence goes
  // on past `end`, is longer than the byte driver keeps, or is not a CSI.
  const char* WholeSequence(const char* at, const char* end);
  // A colour sequence (SGR) whose parameter text after ESC "[" holds only
  // digits and ";", applied to the attribute number by number as it is
  // read; the byte after its "m". nullptr, and nothing changed, for any
  // other sequence or one that goes on past `end`.
  // A colour sequence met before is taken by its parameter text from a
  // small table of the sequences met last, without being read again.
  const char* Rendition(const char* parameters, const char* end);
  // A sequence's parameter text parsed, then acted on.
  void Sequence(char final);
  // Acts on a sequence whose numbers are in values_.
  void Act(char final);
  VideoMemory& video_;
  enum class State { kText, kEscape, kParameters } state_ = State::kText;
  std::string parameters_;
  // A sequence's numbers, kept from one sequence to the next so that its
  // storage is not taken anew for each.
  std::vector<int> values_;
  // A colour sequence's parameter text of up to 15 bytes (zeros after it),
  // and what the whole sequence does to any attribute: the bits it keeps,
  // then the bits it sets. A sequence that reverses is not remembered.
  struct RememberedRendition {
    std::array<std::uint64_t, 2> text{};
    std::uint8_t length = 0;  // the text's length + 1; 0: nothing here
    std::uint8_t keep = 0xFF;
    std::uint8_t set = 0;
  };
  std::array<RememberedRendition, 16> remembered_{};
  int savedRow_ = 1;
  int savedColumn_ = 1;
};

}  // namespace dosio
