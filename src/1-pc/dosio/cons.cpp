// The ANSI driver of the local console. Plain bytes go to the video memory's
// printing routine in runs. A sequence that lies whole within one write (as
// nearly all do: a screen file's colours come every few characters) is read
// where it stands; one cut between two writes is collected byte by byte and
// goes on with the next write, to the same effect.
//
// Cursor movement is held to the rows of the text window (which is the whole
// screen unless a window has been set), so output for the caller never lands
// on the status rows below it, whatever a screen file asks for.
#include "dosio/cons.h"

#include <algorithm>
#include <array>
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

// Applies one SGR number to the attribute byte, as the PC's attribute holds
// it: bold is the intensity bit of the foreground, blink is bit 7.
std::uint8_t ApplyRendition(std::uint8_t attribute, int number) {
  if (number == 0) return kNormalAttribute;
  if (number == 1) return attribute | kIntensityBit;
  if (number == 5) return attribute | kBlinkBit;
  if (number == 7) {
    // Reverse: the foreground and background colours change places.
    return static_cast<std::uint8_t>((attribute & (kIntensityBit | kBlinkBit)) |
                                     ((attribute & kForegroundBits) << 4) |
                                     ((attribute & kBackgroundBits) >> 4));
  }
  if (number >= 30 && number <= 37)
    return static_cast<std::uint8_t>((attribute & ~kForegroundBits) |
                                     kPcColourOfAnsi[number - 30]);
  if (number >= 40 && number <= 47)
    return static_cast<std::uint8_t>((attribute & ~kBackgroundBits) |
                                     (kPcColourOfAnsi[number - 40] << 4));
  return attribute;  // not a rendition this driver knows
}

}  // namespace

const char* ConsDevice::WholeSequence(const char* at, const char* end) {
  const char* p = at + 1;
  if (p == end || *p != '[') return nullptr;
  const char* const parameters = ++p;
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
      const char* stop = at;
      while (stop < end && IsGlyph(*stop)) ++stop;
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
