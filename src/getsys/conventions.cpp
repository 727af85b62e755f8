/*
 * Turns drop-file text into numbers, lines and clock values, and back. A number passes through
 * NumericValue and RoundHalfEven, and then either raises error 6 when it does not fit or is held
 * to the field's range. Files are read whole and cut into lines, and written back as one text in a
 * single atomic call. The Take methods and LogonNow build on these parts to fill the port and
 * logon fields of door.state.
 */
#include "getsys/conventions.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdlib>

#include "dosio/clock.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"

namespace getsys {

// Copies the accepted characters into a buffer and converts that, so an exponent or other letter
// ends the number: "1E5" gives 1. Blanks are skipped inside it too, so "- 1 234" gives -1234, and
// a second point stops it: "1.2.3" gives 1.2.
double NumericValue(std::string_view text) {
  std::string number;
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  };
  skipBlanks();
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    number += text[i++];
    skipBlanks();
  }
  bool digits = false;
  bool point = false;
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
  // A sign or point alone has no value, so the buffer is not converted.
  if (!digits) return 0.0;
  return std::strtod(number.c_str(), nullptr);
}

double RoundHalfEven(double value) {
  // nearbyint rounds in the current mode; the default is to nearest, even.
  std::fesetround(FE_TONEAREST);
  return std::nearbyint(value);
}

std::int16_t ToInt16(double value, int place) {
  double rounded = RoundHalfEven(value);
  // The test follows the rounding: 32767.4 fits as 32767, but 32767.5 rounds to 32768 and raises
  // the error. Written as a negation, it also catches a value that is not a number.
  if (!(rounded >= -32768.0 && rounded <= 32767.0))
    tarvel::RaiseError(6, place);
  return static_cast<std::int16_t>(rounded);
}

std::int32_t ToInt32(double value, int place) {
  double rounded = RoundHalfEven(value);
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
    tarvel::RaiseError(6, place);
  return static_cast<std::int32_t>(rounded);
}

std::int16_t HeldToInt16(double value) {
  // Clamped before the cast, because converting a double outside the target's range is undefined.
  // 40000 gives 32767.
  return static_cast<std::int16_t>(
      std::clamp(RoundHalfEven(value), -32768.0, 32767.0));
}

std::int32_t HeldToInt32(double value) {
  return static_cast<std::int32_t>(
      std::clamp(RoundHalfEven(value), -2147483648.0, 2147483647.0));
}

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

std::string TrimLeft(std::string_view text) {
  // Only the character 32 counts, so a tab stays; a text of nothing but blanks becomes empty.
  std::size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? "" : std::string(text.substr(start));
}

std::string TrimRight(std::string_view text) {
  std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? ""
                                       : std::string(text.substr(0, end + 1));
}

std::string Trim(std::string_view text) { return TrimRight(TrimLeft(text)); }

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

std::string SignedForm(std::int64_t value) {
  std::string text = std::to_string(value);
  // Zero takes the blank as well: 0 gives " 0" and -5 gives "-5".
  if (value >= 0) text.insert(text.begin(), ' ');
  return text;
}

std::string PrintForm(std::int64_t value) { return SignedForm(value) + " "; }

std::vector<std::string_view> SplitLineViews(std::string_view bytes) {
  std::size_t end = bytes.find('\x1a');
  if (end != std::string_view::npos) bytes = bytes.substr(0, end);
  // A line ends at CR, LF or CR LF; the text after the last end is a line
  // when it is not empty.
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  for (;;) {
    std::size_t stop = at;
    while (stop < bytes.size() && bytes[stop] != '\r' && bytes[stop] != '\n')
      ++stop;
    if (stop == bytes.size()) break;
    lines.emplace_back(bytes.substr(at, stop - at));
    at = stop + 1;
    // An LF right after a CR belongs to the same line end. The reverse order is two ends, so "a",
    // LF, CR, "b" gives three lines, the middle one empty.
    if (bytes[stop] == '\r' && at < bytes.size() && bytes[at] == '\n') ++at;
  }
  if (at < bytes.size()) lines.emplace_back(bytes.substr(at));
  return lines;
}

std::string LineEndOf(std::string_view bytes) {
  // Without a Ctrl-Z find gives npos, and substr then keeps the whole text.
  bytes = bytes.substr(0, bytes.find('\x1a'));
  std::size_t end = bytes.find_first_of("\r\n");
  if (end == std::string_view::npos) return "\r\n";
  if (bytes[end] == '\n') return "\n";
  bool crLf = end + 1 < bytes.size() && bytes[end + 1] == '\n';
  return crLf ? "\r\n" : "\r";
}

std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string_view> views = SplitLineViews(bytes);
  return std::vector<std::string>(views.begin(), views.end());
}

std::vector<std::string> ReadFileLines(tarvel::Door& door,
                                       const std::string& path, int place) {
  std::string bytes;
  tarvel::Check(door.pc.dos.ReadFile(path, bytes), place);
  // The lines must be copies, since the bytes they are cut from end with this call.
  return SplitLines(bytes);
}

std::vector<std::string> ReadLineFile(tarvel::Door& door,
                                      const std::string& path,
                                      std::size_t count, bool strip,
                                      int place) {
  std::vector<std::string> lines = ReadFileLines(door, path, place);
  // Drops lines beyond count and adds empty ones up to it, so callers can index every line below
  // count without a check: three lines read with a count of 5 end in two empty ones.
  lines.resize(count);
  if (strip)
    for (std::string& line : lines) line = Trim(line);
  return lines;
}

void WriteLineFile(tarvel::Door& door, const std::string& path,
                   const std::vector<std::string>& lines, int place,
                   const std::string& lineEnd) {
  std::string bytes;
  // The last line gets its line end too; no lines at all make an empty file.
  for (const std::string& line : lines) bytes += line + lineEnd;
  tarvel::Check(door.pc.dos.WriteFileAtomic(path, bytes), place);
}

std::string ClockHhMm(tarvel::Door& door) {
  return dosio::TimeText(door.pc.clock).substr(0, 5);
}

std::int16_t MinuteOfHhMm(std::string_view hhmm, int place) {
  std::string_view hours = hhmm.substr(0, 2);
  std::string_view minutes =
      hhmm.size() >= 2 ? hhmm.substr(hhmm.size() - 2) : hhmm;
  // "14:02" gives 14 * 60 + 2 = 842, and "9:05" gives 545 because the value of "9:" stops at the
  // colon. Two characters each allow at most 99 * 60 + 99 = 6039, so the sum fits 16 bits.
  return ToInt16(NumericValue(hours) * 60 + NumericValue(minutes), place);
}

void LogonNow(tarvel::Door& door) {
  door.state.LogonTimeText = ClockHhMm(door);
  door.state.LogonMinute = MinuteOfHhMm(door.state.LogonTimeText, 0);
}

void TakePortText(tarvel::Door& door, const std::string& text, int place) {
  bool bare = !text.empty() && text[0] >= '0' && text[0] <= '9';
  // Checked before the substr(3) below, which throws on a shorter text. "COM" alone passes, has no
  // digits and so becomes a local logon.
  if (!bare && text.size() < 3) tarvel::RaiseError(5, place);
  tarvel::DoorState& s = door.state;
  // Held rather than checked, so "COM99999" becomes 32767 and falls into the local case instead of
  // raising error 6.
  s.ComPort = HeldInt16Value(bare ? std::string_view(text)
                                  : std::string_view(text).substr(3));
  if (s.ComPort < 1 || s.ComPort > 15) {
    s.ComPort = 0;
    s.LocalMode = 1;
    s.BaudRate = "LOCAL";
  }
}

void TakeLogonTimeLine(tarvel::Door& door, const std::string& text, int place) {
  tarvel::DoorState& s = door.state;
  s.LogonTimeLine = text;
  // The blanks must go before the minutes are taken from the last two characters: "9:15 12/24/93"
  // is cut to "9:15 ", whose last two would read as 5 instead of 15.
  s.LogonTimeText = Trim(std::string_view(text).substr(0, 5));
  s.LogonMinute = MinuteOfHhMm(s.LogonTimeText, place);
}

std::int64_t WholeMinutes(std::int64_t seconds) {
  std::int64_t minutes = seconds / 60;
  // Division truncates toward zero, so a negative remainder needs one less: -61 gives -1 and
  // remainder -1, hence -2, while -60 stays -1.
  return seconds % 60 < 0 ? minutes - 1 : minutes;
}

}  // namespace getsys
