// SPDX-License-Identifier: MIT
// The ANSI driver of the local console. Plain bytes go to the video memory's
// printing routine in runs. A sequence that lies whole within one write (as
// nearly all do: a screen file's colours come every few characters) is read
// where it stands, and a colour sequence, the most common by far, has its
// numbers applied as they are read; one cut between two writes is collected
// byte by byte and goes on with the next write, to the same effect.
//
// Cursor movement is held to the rows of the text window (which is the whole
// screen unless a window has been set), so output for the caller never lands
// on the status rows below it, whatever a screen file asks for.
#include "dosio/cons.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace dosio {
namespace {

constexpr unsigned char kEscape = 0x1B;
constexpr unsigned char kFormFeed = 0x0C;

// The bytes that are shown as they stand: all but ESC and FF, which this
// driver acts on, and BEL, BS, TAB, LF and CR, which the printing routine
// acts on. A table, since every byte of a screen file is looked up.
constexpr std::array<bool, 256> kGlyphBytes = [] {
  std::array<bool, 256> glyphs{};
  glyphs.fill(true);
  for (char c : {'\x1b', '\f', '\a', '\b', '\t', '\n', '\r'})
    glyphs[static_cast<unsigned char>(c)] = false;
  return glyphs;
}();
bool IsGlyph(char c) { return kGlyphBytes[static_cast<unsigned char>(c)]; }

// Where the run of glyphs that starts at `at` ends. Every byte from 0x20 up
// is a glyph, so the run is first taken eight bytes at a time while none of
// them is below 0x20 (one test for the eight), then byte by byte.
const char* GlyphRunEnd(const char* at, const char* end) {
  constexpr std::uint64_t kEachByte = 0x0101010101010101u;
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  while (end - at >= 8) {
    std::uint64_t eight;
    std::memcpy(&eight, at, sizeof eight);
    // Sets a high bit exactly when some byte is below 0x20.
    if (((eight - kEachByte * 0x20) & ~eight & kHighBits) != 0) break;
    at += 8;
  }
  while (at < end && IsGlyph(*at)) ++at;
  return at;
}

// A sequence's parameter text is kept up to this length; the rest of an
// over-long sequence is dropped, so a stream of digits cannot grow memory.
constexpr std::size_t kMaxParameterText = 64;
// Parameter values stop growing here, far beyond any screen count.
constexpr int kMaxParameterValue = 9999;
// The bytes of a sequence's parameter text.
bool IsParameterByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x20 && byte <= 0x3F;
}

// A parameter that was not given.
constexpr int kAbsent = -1;

// PC colour numbers of the ANSI colours 0 to 7 (black, red, green, yellow,
// blue, magenta, cyan, white).
constexpr std::array<std::uint8_t, 8> kPcColourOfAnsi{0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::uint8_t kForegroundBits = 0x07;
constexpr std::uint8_t kIntensityBit = 0x08;
constexpr std::uint8_t kBackgroundBits = 0x70;
constexpr std::uint8_t kBlinkBit = 0x80;
constexpr std::uint8_t kNormalAttribute = 0x07;  // light grey on black

// The numbers of a sequence, or nothing when its parameter text holds other
// bytes than digits and ";" (a private or unknown form, which is swallowed).
bool ParseParameters(std::string_view text, std::vector<int>& values) {
  values.clear();
  int value = kAbsent;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = std::min((value == kAbsent ? 0 : value) * 10 + (c - '0'),
                       kMaxParameterValue);
    } else if (c == ';') {
      values.push_back(value);
      value = kAbsent;
    } else {
      return false;
    }
  }
  values.push_back(value);
  return true;
}

// Parameter `index` as a count or position: absent and 0 both mean 1.
int CountAt(const std::vector<int>& values, std::size_t index) {
  if (index >= values.size() || values[index] < 1) return 1;
  return values[index];
}

// Parameter `index` as a selector: absent means 0.
int SelectorAt(const std::vector<int>& values, std::size_t index) {
  if (index >= values.size() || values[index] == kAbsent) return 0;
  return values[index];
}

// Moves the cursor, held to the window's rows and the screen's columns.
void MoveHeld(VideoMemory& video, int row, int column) {
  video.Locate(std::clamp(row, video.WindowTop(), video.WindowBottom()),
               std::clamp(column, 1, kScreenColumns));
}

// Blanks columns first..last of a row in the current attribute.
void EraseCells(VideoMemory& video, int row, int first, int last) {
  video.Fill(row, first, last, ' ', video.Attribute());
}

// Erase in display, limited to the text window: 0 from the cursor to the
// window's end, 1 from the window's start to the cursor; the cursor stays.
void EraseInWindow(VideoMemory& video, int selector) {
  const int cursorRow = video.CursorRow();
  const int cursorColumn = video.CursorColumn();
  for (int row = video.WindowTop(); row <= video.WindowBottom(); ++row) {
    if (selector == 0 && row > cursorRow) {
      EraseCells(video, row, 1, kScreenColumns);
    } else if (selector == 1 && row < cursorRow) {
      EraseCells(video, row, 1, kScreenColumns);
    } else if (row == cursorRow) {
      if (selector == 0) EraseCells(video, row, cursorColumn, kScreenColumns);
      if (selector == 1) EraseCells(video, row, 1, cursorColumn);
    }
  }
}

// What one SGR number below 48 does to the attribute byte, as the PC's
// attribute holds it (bold is the intensity bit of the foreground, blink is
// bit 7): the bits it keeps, then the bits it sets. A number this driver
// does not know keeps every bit. Reverse (7) is not a mask: it is done
// apart.
struct RenditionChange {
  std::uint8_t keep = 0xFF;
  std::uint8_t set = 0;
};
constexpr int kReverse = 7;
constexpr std::size_t kRenditionNumbers = 48;
constexpr std::array<RenditionChange, kRenditionNumbers> kRenditionChanges =
    [] {
      std::array<RenditionChange, kRenditionNumbers> changes{};
      changes[0] = {0, kNormalAttribute};
      changes[1] = {0xFF, kIntensityBit};
      changes[5] = {0xFF, kBlinkBit};
      for (std::size_t colour = 0; colour < 8; ++colour) {
        changes[30 + colour] = {static_cast<std::uint8_t>(~kForegroundBits),
                                kPcColourOfAnsi[colour]};
        changes[40 + colour] = {
            static_cast<std::uint8_t>(~kBackgroundBits),
            static_cast<std::uint8_t>(kPcColourOfAnsi[colour] << 4)};
      }
      return changes;
    }();

// Applies one SGR number to the attribute byte.
std::uint8_t ApplyRendition(std::uint8_t attribute, int number) {
  if (number == kReverse) {
    // The foreground and background colours change places.
    return static_cast<std::uint8_t>((attribute & (kIntensityBit | kBlinkBit)) |
                                     ((attribute & kForegroundBits) << 4) |
                                     ((attribute & kBackgroundBits) >> 4));
  }
  if (static_cast<unsigned>(number) >= kRenditionNumbers) return attribute;
  const RenditionChange& change = kRenditionChanges[number];
  return static_cast<std::uint8_t>((attribute & change.keep) | change.set);
}

// A text no longer than this (the bytes before a colour sequence's "m")
// can be remembered.
constexpr std::size_t kRememberedLength = 15;
constexpr std::size_t kNotRemembered = ~std::size_t{0};

// The parameter text of a colour sequence, when its "m" comes within
// kRememberedLength bytes: the text's length, and the text in `text` with
// zeros after it; kNotRemembered otherwise. Where sixteen bytes are there,
// they are taken as two words and the "m" found in them at once.
std::size_t RememberableText(const char* parameters, std::size_t available,
                             std::array<std::uint64_t, 2>& text) {
  constexpr std::uint64_t kEachByte = 0x0101010101010101u;
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  if constexpr (std::endian::native == std::endian::little) {
    if (available >= sizeof text) {
      std::memcpy(text.data(), parameters, sizeof text);
      for (std::size_t half = 0; half < 2; ++half) {
        const std::uint64_t other = text[half] ^ (kEachByte * 'm');
        // The lowest bit set marks the first "m" (a byte of 0 in `other`).
        const std::uint64_t found = (other - kEachByte) & ~other & kHighBits;
        if (found == 0) continue;
        const auto at = static_cast<std::size_t>(std::countr_zero(found) / 8);
        text[half] &= at == 0 ? 0 : ~std::uint64_t{0} >> (64 - 8 * at);
        if (half == 0) text[1] = 0;
        return half * 8 + at;
      }
      return kNotRemembered;
    }
  }
  const void* final =
      std::memchr(parameters, 'm', std::min(available, kRememberedLength + 1));
  if (final == nullptr) return kNotRemembered;
  const auto length =
      static_cast<std::size_t>(static_cast<const char*>(final) - parameters);
  std::memcpy(text.data(), parameters, length);
  return length;
}

}  // namespace

const char* ConsDevice::Rendition(const char* parameters, const char* end) {
  const auto available = static_cast<std::size_t>(end - parameters);
  // Screen files use a few colour sequences again and again: one whose text
  // (up to its "m") is remembered is done at once.
  RememberedRendition* slot = nullptr;
  std::array<std::uint64_t, 2> text{};
  const std::size_t length = RememberableText(parameters, available, text);
  if (length != kNotRemembered) {
    constexpr std::uint64_t kSpread = 0x9E3779B97F4A7C15u;
    slot =
        &remembered_[((text[0] + length) * kSpread + text[1]) * kSpread >> 60];
    if (slot->length == length + 1 && slot->text == text) {
      video_.SetAttribute(static_cast<std::uint8_t>(
          (video_.Attribute() & slot->keep) | slot->set));
      return parameters + length + 1;
    }
  }
  // The parameter text may be kMaxParameterText bytes long, its final after.
  const char* const limit =
      parameters + std::min(available, kMaxParameterText + 1);
  std::uint8_t attribute = video_.Attribute();
  RenditionChange whole;  // what the numbers so far do together
  bool reverses = false;
  int value = 0;  // a number not given counts as 0
  auto apply = [&] {
    attribute = ApplyRendition(attribute, value);
    if (value == kReverse) reverses = true;
    if (static_cast<unsigned>(value) < kRenditionNumbers) {
      const RenditionChange& change = kRenditionChanges[value];
      whole = {
          static_cast<std::uint8_t>(whole.keep & change.keep),
          static_cast<std::uint8_t>((whole.set & change.keep) | change.set)};
    }
  };
  for (const char* p = parameters; p < limit; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') {
      value = std::min(value * 10 + (c - '0'), kMaxParameterValue);
    } else if (c == ';') {
      apply();
      value = 0;
    } else if (c == 'm') {
      apply();
      video_.SetAttribute(attribute);
      if (slot != nullptr && !reverses)
        *slot = {text, static_cast<std::uint8_t>(length + 1), whole.keep,
                 whole.set};
      return p + 1;
    } else {
      return nullptr;
    }
  }
  return nullptr;
}

const char* ConsDevice::WholeSequence(const char* at, const char* end) {
  const char* p = at + 1;
  if (p == end || *p != '[') return nullptr;
  const char* const parameters = ++p;
  if (const char* after = Rendition(parameters, end)) return after;
  while (p < end && IsParameterByte(*p)) ++p;
  if (p == end || static_cast<std::size_t>(p - parameters) > kMaxParameterText)
    return nullptr;
  const auto final = static_cast<unsigned char>(*p);
  if (final < 0x40 || final > 0x7E) return nullptr;
  if (ParseParameters(std::string_view(parameters, p - parameters), values_))
    Act(static_cast<char>(final));
  return p + 1;
}

void ConsDevice::Write(std::string_view bytes) {
  // Glyphs go into the video memory in stretches, whole sequences are read
  // in place, and the parameter bytes of a cut sequence are taken in
  // stretches too; every other byte goes through Byte, one at a time.
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  while (at < end) {
    if (state_ == State::kText) {
      const char* stop = GlyphRunEnd(at, end);
      if (stop > at) video_.PutGlyphs(std::string_view(at, stop - at));
      at = stop;
      if (at < end && static_cast<unsigned char>(*at) == kEscape) {
        if (const char* after = WholeSequence(at, end)) {
          at = after;
          continue;
        }
      }
    } else if (state_ == State::kParameters) {
      const char* stop = at;
      while (stop < end && IsParameterByte(*stop)) ++stop;
      const std::size_t room =
          kMaxParameterText - std::min(kMaxParameterText, parameters_.size());
      parameters_.append(at,
                         std::min(room, static_cast<std::size_t>(stop - at)));
      at = stop;
    }
    if (at == end) break;
    Byte(static_cast<unsigned char>(*at++));
  }
}

void ConsDevice::WriteLine(std::string_view bytes) {
  Write(bytes);
  Write("\r\n");
}

void ConsDevice::Byte(unsigned char c) {
  switch (state_) {
    case State::kText:
      if (c == kEscape) {
        state_ = State::kEscape;
      } else if (c == kFormFeed) {
        video_.ClearWindow();
      } else {
        const char one = static_cast<char>(c);
        video_.Print(std::string_view(&one, 1));
      }
      return;
    case State::kEscape:
      if (c == '[') {
        state_ = State::kParameters;
        parameters_.clear();
      } else if (c != kEscape) {
        // An ESC that does not open a sequence is dropped; the byte after it
        // is an ordinary byte.
        state_ = State::kText;
        Byte(c);
      }
      return;
    case State::kParameters:
      if (c >= 0x40 && c <= 0x7E) {
        state_ = State::kText;
        Sequence(static_cast<char>(c));
      } else if (c >= 0x20 && c <= 0x3F) {
        if (parameters_.size() < kMaxParameterText)
          parameters_ += static_cast<char>(c);
      } else if (c == kEscape) {
        state_ = State::kEscape;
      } else {
        // Any other byte abandons the sequence and is shown or acted on.
        state_ = State::kText;
        Byte(c);
      }
      return;
  }
}

void ConsDevice::Sequence(char final) {
  if (ParseParameters(parameters_, values_)) Act(final);
}

void ConsDevice::Act(char final) {
  const std::vector<int>& values = values_;
  const int row = video_.CursorRow();
  const int column = video_.CursorColumn();
  switch (final) {
    case 'H':
    case 'f':
      MoveHeld(video_, CountAt(values, 0), CountAt(values, 1));
      break;
    case 'A':
      MoveHeld(video_, row - CountAt(values, 0), column);
      break;
    case 'B':
      MoveHeld(video_, row + CountAt(values, 0), column);
      break;
    case 'C':
      MoveHeld(video_, row, column + CountAt(values, 0));
      break;
    case 'D':
      MoveHeld(video_, row, column - CountAt(values, 0));
      break;
    case 's':
      savedRow_ = row;
      savedColumn_ = column;
      break;
    case 'u':
      MoveHeld(video_, savedRow_, savedColumn_);
      break;
    case 'J':
      if (SelectorAt(values, 0) == 2) {
        video_.ClearWindow();
      } else {
        EraseInWindow(video_, SelectorAt(values, 0));
      }
      break;
    case 'K':
      switch (SelectorAt(values, 0)) {
        case 0:
          EraseCells(video_, row, column, kScreenColumns);
          break;
        case 1:
          EraseCells(video_, row, 1, column);
          break;
        case 2:
          EraseCells(video_, row, 1, kScreenColumns);
          break;
      }
      break;
    case 'm': {
      std::uint8_t attribute = video_.Attribute();
      for (std::size_t i = 0; i < values.size(); ++i)
        attribute = ApplyRendition(attribute, SelectorAt(values, i));
      video_.SetAttribute(attribute);
      break;
    }
    default:
      break;  // unknown sequences are swallowed
  }
}

}  // namespace dosio
