// SPDX-License-Identifier: MIT
// Code page 437, the PC's character set, as Unicode: the table of its upper
// half (0x80 to 0xFF: accented letters, box drawing, shades, Greek and
// mathematical signs) and the pictures the PC screen shows for the control
// bytes. The caller's link uses it to send UTF-8 to a terminal that takes
// it; the sysop's terminal uses it to paint the video memory's cells.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace charset {

// The code points of bytes 0x80 to 0xFF, in byte order.
extern const std::array<char32_t, 128> kCp437High;

// The glyph the PC screen shows for a byte: ASCII as it is, 0x80 to 0xFF
// from kCp437High, the pictures of 0x01 to 0x1F (smileys, card suits,
// arrows...) and of 0x7F (a house); 0x00 shows as a blank.
char32_t Cp437Glyph(std::uint8_t byte);

// Appends the UTF-8 form of a code point (invalid ones as U+FFFD).
void AppendUtf8(std::string& out, char32_t codePoint);

// CP437 text for a UTF-8 terminal: bytes below 0x80 (controls included) go
// unchanged, every other byte as the UTF-8 of its glyph.
std::string Cp437ToUtf8(std::string_view bytes);

}  // namespace charset
