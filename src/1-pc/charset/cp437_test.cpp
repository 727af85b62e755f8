// SPDX-License-Identifier: MIT
// Tests of the CP437 table.
#include "charset/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace charset {
namespace {

// Samples include both ends of the upper half, 0x80 and 0xFF, and the control pictures' last byte,
// 0x1F.
TEST(Cp437, GlyphsOfTheWholeCodePage) {
  struct Case {
    std::uint8_t byte;
    char32_t glyph;
  } cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x0D, U'\u266A'},
      {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {'A', U'A'},
      {0x7E, U'~'},      {0x7F, U'\u2302'}, {0x80, U'\u00C7'},
      {0x9E, U'\u20A7'}, {0xA9, U'\u2310'}, {0xB0, U'\u2591'},
      {0xB3, U'\u2502'}, {0xC9, U'\u2554'}, {0xCD, U'\u2550'},
      {0xDB, U'\u2588'}, {0xDF, U'\u2580'}, {0xE1, U'\u00DF'},
      {0xE6, U'\u00B5'}, {0xF9, U'\u2219'}, {0xFA, U'\u00B7'},
      {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Cp437Glyph(c.byte), c.glyph) << int(c.byte);
}

TEST(Cp437, Utf8KeepsControlsAndAsciiAndEncodesTheUpperHalf) {
  // ESC has a glyph of its own (U+2190), yet must stay the raw byte 0x1B here, or the terminal
  // would show an arrow and lose the colour sequence.
  EXPECT_EQ(Cp437ToUtf8("\x1b[1;33mHi\r\n\x07"), "\x1b[1;33mHi\r\n\x07");
  EXPECT_EQ(Cp437ToUtf8("\x82\xc9\xcd\xbb\xff"),
            "\u00e9\u2554\u2550\u2557\u00a0");
  // Every upper-half byte gives a glyph of two or three UTF-8 bytes, and no
  // two bytes share one.
  std::set<std::string> seen;
  // The counter is an int because a std::uint8_t would wrap from 0xFF to 0 and never end the loop.
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    std::string utf8 = Cp437ToUtf8(std::string(1, static_cast<char>(byte)));
    // Code points below U+0800 take two bytes (0x80 gives U+00C7), those from there to U+FFFF
    // three (0xB0 gives U+2591).
    EXPECT_TRUE(utf8.size() == 2 || utf8.size() == 3) << byte;
    EXPECT_TRUE(seen.insert(utf8).second) << byte;
  }
}

TEST(Cp437, AppendUtf8ReplacesWhatIsNoCharacter) {
  std::string out;
  AppendUtf8(out, U'\U0001F600');
  // 0xD800 is the first surrogate; 0x110000 is one past the last code point.
  AppendUtf8(out, 0xD800);
  AppendUtf8(out, 0x110000);
  EXPECT_EQ(out, "\U0001F600\uFFFD\uFFFD");
}

}  // namespace
}  // namespace charset
