// SPDX-License-Identifier: MIT
// The text and number conventions of the kit, as BASIC had them.
#include "tarvel/text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include "tarvel/errors.h"

namespace tarvel {

// Reads numbers from text as BASIC does, rounds and narrows them to integers, trims and recases
// text, and names characters that cannot be seen. Text passes through NumericValue to a double,
// then through RoundHalfEven to 16 or 32 bits; the plain conversions raise an overflow at the
// caller's place, while the Held ones stop at the nearest limit. InvisibleAt is the single test
// for unseen characters, shared by InvisibleCharacters, which lists them with their columns, and
// Visible, which writes them as hex in the line. Nothing here keeps state between calls.
double NumericValue(std::string_view text) {
  std::string number;
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  };
  skipBlanks();
  // Blanks may stand between the sign and the digits: "- 5" is collected as "-5".
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    number += text[i++];
    skipBlanks();
  }
  bool digits = false;
  bool point = false;
  // Blanks between digits are passed over, and anything else that does not fit ends the number: "1
  // 2.5x" gives 12.5, "1.2.3" gives 1.2 and "1E3" gives 1.
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      number += c;
      digits = true;
    } else if (c == '.' && !point) {
      number += c;
      point = true;
    } else if (c == ' ' || c == '\t') {
      continue;
    } else {
      break;
    }
  }
  // A sign or a point alone is no number and counts as 0.
  if (!digits) return 0.0;
  return std::strtod(number.c_str(), nullptr);
}

double RoundHalfEven(double value) {
  // Without the maths library, which the door then need not load: below
  // 2^52 in size, adding 2^52 leaves no fraction, and the addition rounds
  // in the default mode, to nearest with a half to the even neighbour (the
  // door never changes the mode); taking 2^52 away again is exact. From
  // 2^52 on every double is whole already; NaN and the infinities stay.
  // The sign is the value's, as for -0.25, which rounds to -0.
  constexpr double kNoFraction = 4503599627370496.0;  // 2^52
  // Written as a negated range so that NaN, which fails every comparison, also leaves here.
  if (!(value > -kNoFraction && value < kNoFraction)) return value;
  // For 2.5 the sum would be 4503599627370498.5, which is stored as ...498 and leaves 2; 3.5 goes
  // to ...500 and leaves 4. Negative values go the other way, so that the sum also passes 2^52 in
  // size.
  double whole = value >= 0 ? (value + kNoFraction) - kNoFraction
                            : (value - kNoFraction) + kNoFraction;
  return std::copysign(whole, value);
}

std::int16_t ToInt16(double value, int place) {
  double rounded = RoundHalfEven(value);
  // The range is tested after rounding: 32767.4 becomes 32767 and passes, 32767.5 becomes 32768
  // and raises, and -32768.5 becomes -32768 and passes. The negated form refuses NaN as well.
  // Outside the range the cast below would be undefined.
  if (!(rounded >= -32768.0 && rounded <= 32767.0))
    RaiseError(kOverflow, place);
  return static_cast<std::int16_t>(rounded);
}

std::int32_t ToInt32(double value, int place) {
  double rounded = RoundHalfEven(value);
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
    RaiseError(kOverflow, place);
  return static_cast<std::int32_t>(rounded);
}

// Holds the value at the limit instead of raising: 40000 becomes 32767.
std::int16_t HeldToInt16(double value) {
  return static_cast<std::int16_t>(
      std::clamp(RoundHalfEven(value), -32768.0, 32767.0));
}

std::int32_t HeldToInt32(double value) {
  return static_cast<std::int32_t>(
      std::clamp(RoundHalfEven(value), -2147483648.0, 2147483647.0));
}

// Text without a number gives 0, and one with too many digits for a double becomes infinity, which
// is held at the limit.
std::int16_t HeldInt16Value(std::string_view text) {
  return HeldToInt16(NumericValue(text));
}

std::int32_t HeldInt32Value(std::string_view text) {
  return HeldToInt32(NumericValue(text));
}

std::int16_t Int16Value(std::string_view text, int place) {
  return ToInt16(NumericValue(text), place);
}

std::int32_t Int32Value(std::string_view text, int place) {
  return ToInt32(NumericValue(text), place);
}

// Only the space counts as a blank in the trimming functions; a tab stays, although NumericValue
// skips it.
std::string TrimLeft(std::string_view text) {
  std::size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? "" : std::string(text.substr(start));
}

std::string TrimRight(std::string_view text) {
  std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? ""
                                       : std::string(text.substr(0, end + 1));
}

// The result points into the caller's bytes and must not outlive them; text of blanks alone gives
// an empty view.
std::string_view TrimmedView(std::string_view text) {
  std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(' ') + 1 - start);
}

std::string Trim(std::string_view text) {
  return std::string(TrimmedView(text));
}

// Changes only a to z, whatever the locale, so CP437 letters and UTF-8 bytes stay as they are.
std::string Upper(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

std::string Lower(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return result;
}

std::string Decimal(std::int64_t value) { return std::to_string(value); }

// The blank takes the place of a minus sign: 7 gives " 7" and -7 gives "-7".
std::string SignedForm(std::int64_t value) {
  std::string text = std::to_string(value);
  if (value >= 0) text.insert(text.begin(), ' ');
  return text;
}

std::string PrintForm(std::int64_t value) { return SignedForm(value) + " "; }

namespace {

// The UTF-8 sequences that show as nothing or as a blank; the texts stand in
// the table, not behind pointers to relocate at every start.
struct InvisibleSequence {
  // Three bytes at most and the closing NUL, where the comparison in InvisibleAt stops.
  char bytes[4];
  char name[28];
};
// No sequence is the start of another, so the order does not matter; a new entry that breaks this
// must have the longer one first.
constexpr InvisibleSequence kInvisibleSequences[] = {
    {"\xEF\xBB\xBF", "a byte-order mark"},
    {"\xC2\xA0", "a no-break space"},
    {"\xE2\x80\x8B", "a zero-width space"},
    {"\xE2\x80\x8C", "a zero-width non-joiner"},
    {"\xE2\x80\x8D", "a zero-width joiner"},
    {"\xE2\x80\x8E", "a left-to-right mark"},
    {"\xE2\x80\x8F", "a right-to-left mark"},
    {"\xE2\x81\xA0", "a word joiner"},
    {"\xFF\xFE", "a UTF-16 byte-order mark"},
    {"\xFE\xFF", "a UTF-16 byte-order mark"},
};

// The bytes that can begin an invisible character: the controls and the
// first bytes of the sequences. Nearly every byte of a line is none of
// them, and is passed over at one look.
constexpr std::array<bool, 256> kMayBeginInvisible = [] {
  std::array<bool, 256> may{};
  for (int byte = 0; byte < 0x20; ++byte) may[byte] = true;
  may[0x7F] = true;
  for (const InvisibleSequence& sequence : kInvisibleSequences)
    may[static_cast<unsigned char>(sequence.bytes[0])] = true;
  return may;
}();

// The invisible character at `at`, if one starts there.
std::optional<InvisibleCharacter> InvisibleAt(std::string_view line,
                                              std::size_t at) {
  auto byte = static_cast<unsigned char>(line[at]);
  if (!kMayBeginInvisible[byte]) return std::nullopt;
  if (byte == '\t') return InvisibleCharacter{at + 1, "\t", "a tab"};
  if (byte < 0x20 || byte == 0x7F)
    return InvisibleCharacter{at + 1, std::string(1, line[at]),
                              "a control character"};
  for (const auto& [bytes, name] : kInvisibleSequences)
    if (line.substr(at).starts_with(std::string_view(bytes)))
      return InvisibleCharacter{at + 1, std::string(bytes), name};
  return std::nullopt;
}

std::string HexBytes(std::string_view bytes) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    if (!text.empty()) text += ' ';
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

// Whether the text is UTF-8 throughout (then a column counts characters,
// else bytes, as in a CP437 file).
bool IsUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    auto byte = static_cast<unsigned char>(text[at]);
    // The lead byte tells the length; 0 marks a byte that cannot start a character, such as the
    // 0x84 of a CP437 letter.
    std::size_t length = byte < 0x80             ? 1
                         : (byte & 0xE0) == 0xC0 ? 2
                         : (byte & 0xF0) == 0xE0 ? 3
                         : (byte & 0xF8) == 0xF0 ? 4
                                                 : 0;
    // A sequence cut off by the end of the text also makes it not UTF-8.
    if (length == 0 || at + length > text.size()) return false;
    for (std::size_t i = 1; i < length; ++i)
      if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
        return false;
    at += length;
  }
  return true;
}

}  // namespace

std::vector<InvisibleCharacter> InvisibleCharacters(std::string_view line) {
  std::vector<InvisibleCharacter> found;
  bool utf8 = IsUtf8(line);
  std::size_t column = 1;
  // Each round takes one character, visible or not, and `continue` still raises the column.
  for (std::size_t at = 0; at < line.size(); ++column) {
    std::optional<InvisibleCharacter> character = InvisibleAt(line, at);
    if (!character) {
      ++at;
      if (utf8)
        while (at < line.size() &&
               (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80)
          ++at;
      continue;
    }
    at += character->bytes.size();
    // In text that is not UTF-8 the column is the byte where the character starts; `at` is already
    // past it, so its size is taken off again. The running count would fall behind there after a
    // sequence of several bytes.
    character->column = utf8 ? column : at - character->bytes.size() + 1;
    found.push_back(std::move(*character));
  }
  return found;
}

std::string Describe(const InvisibleCharacter& character) {
  return std::string(character.name) + " (" + HexBytes(character.bytes) +
         ") at column " + std::to_string(character.column);
}

// Bytes that InvisibleAt does not know pass unchanged, so "5" and a tab become "5<09>" while CP437
// letters stay readable.
std::string Visible(std::string_view line) {
  std::string text;
  for (std::size_t at = 0; at < line.size();) {
    if (std::optional<InvisibleCharacter> character = InvisibleAt(line, at)) {
      text += "<" + HexBytes(character->bytes) + ">";
      at += character->bytes.size();
    } else {
      text += line[at++];
    }
  }
  return text;
}

}  // namespace tarvel
