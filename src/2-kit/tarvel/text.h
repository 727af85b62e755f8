// SPDX-License-Identifier: MIT
// The text and number conventions every module of the kit shares, as the
// door's BASIC had them: the numeric value of a text, rounding into a
// field's width, blank trimming, ASCII case, and the number texts of STR$
// and PRINT.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvel {

// The decimal number at the start of a text: blanks skipped, an optional
// sign, digits with an optional decimal point; 0 when there is none.
double NumericValue(std::string_view text);
// Rounds to the nearest whole number, halves to the even neighbour.
double RoundHalfEven(double value);
// The rounded value in a field of 16 or 32 bits; error 6 ("Overflow") at
// `place` when it does not fit.
std::int16_t ToInt16(double value, int place);
std::int32_t ToInt32(double value, int place);
std::int16_t Int16Value(std::string_view text, int place);
std::int32_t Int32Value(std::string_view text, int place);
// The rounded value held to the nearest value of a 16- or 32-bit field's
// range. A drop file's number never ends the run for not fitting: the field
// holds the nearest value it can, and the line goes back as the BBS wrote it
// while the run leaves the field alone.
std::int16_t HeldToInt16(double value);
std::int32_t HeldToInt32(double value);
std::int16_t HeldInt16Value(std::string_view text);
std::int32_t HeldInt32Value(std::string_view text);

// Blanks (the character 32) removed at both ends, at the start, at the end.
// TrimmedView is Trim's text in place, without a copy.
std::string_view TrimmedView(std::string_view text);
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
std::string Upper(std::string_view text);
std::string Lower(std::string_view text);

// Decimal digits, with a minus sign when negative: the drop-file form.
std::string Decimal(std::int64_t value);
// A number as BASIC's STR$ writes it: a blank or the minus sign in front.
std::string SignedForm(std::int64_t value);
// A number as BASIC's PRINT writes it: STR$ followed by one blank.
std::string PrintForm(std::int64_t value);

// A character of a line that shows as nothing (or as a blank) where the
// sysop reads it, yet changes what the door reads: a byte-order mark that
// an editor saved before the first line, a control character such as a
// tab, a no-break or zero-width space.
struct InvisibleCharacter {
  std::size_t column;  // 1 for the line's first byte
  std::string bytes;   // as they stand in the line
  const char* name;    // "a byte-order mark", "a tab", ...
};
std::vector<InvisibleCharacter> InvisibleCharacters(std::string_view line);
// "a byte-order mark (EF BB BF) at column 1", for a person.
std::string Describe(const InvisibleCharacter& character);
// The line with each invisible character written as its bytes in angle
// brackets ("<EF BB BF>DOOR.SYS"), so that a message shows where it is.
std::string Visible(std::string_view line);

}  // namespace tarvel
