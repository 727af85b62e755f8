// What the drop-file readers and writers (and the start-up's configuration
// lines) share: the numeric value of a text, rounding to a field's width,
// blank trimming, number texts, line files and clock texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvel {
struct Door;
}

namespace getsys {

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

// A line file split into its lines: CR LF, LF alone or CR alone end a line,
// a Ctrl-Z ends the file; a last line without its line end counts.
std::vector<std::string> SplitLines(std::string_view bytes);
// The same lines as views into `bytes`, which must outlive them.
std::vector<std::string_view> SplitLineViews(std::string_view bytes);
// The line end of a line file's first line (CR LF, LF or CR), so that a
// write-back ends its lines as the BBS did; CR LF for a file without one.
std::string LineEndOf(std::string_view bytes);

// Every line of a text file, as it stands. A file that cannot be read
// raises its error at `place`.
std::vector<std::string> ReadFileLines(tarvel::Door& door,
                                       const std::string& path, int place);
// Reads up to `count` lines of a drop file (missing lines are empty),
// stripped of blanks at both ends when `strip` is set.
std::vector<std::string> ReadLineFile(tarvel::Door& door,
                                      const std::string& path,
                                      std::size_t count, bool strip, int place);
// Replaces a line file with these lines, each ended by `lineEnd`.
void WriteLineFile(tarvel::Door& door, const std::string& path,
                   const std::vector<std::string>& lines, int place,
                   const std::string& lineEnd = "\r\n");

// The present time as hh:mm.
std::string ClockHhMm(tarvel::Door& door);
// Minute of day of an hh:mm text: hours from the first two characters,
// minutes from the last two.
std::int16_t MinuteOfHhMm(std::string_view hhmm, int place);
// Sets LogonTimeText and LogonMinute to the present time.
void LogonNow(tarvel::Door& door);

// The port rule of the line formats: the value of the text after its first
// three characters ("COM1", "COM1:"), or of the whole text when it starts
// with a digit (a bare "1", as some BBSes write it); outside 1 to 15 the
// logon is local (ComPort 0, LocalMode 1, BaudRate "LOCAL"). Any other text
// of fewer than three characters is error 5 at `place`.
void TakePortText(tarvel::Door& door, const std::string& text, int place);

// The logon line of CALLINFO.BBS and USERINFO.DAT ("14:02 12/24/93"): kept
// whole in LogonTimeLine for the write-back; its first five characters,
// stripped, are LogonTimeText, and LogonMinute follows from them.
void TakeLogonTimeLine(tarvel::Door& door, const std::string& text, int place);

// Whole minutes in a count of seconds, rounded down.
std::int64_t WholeMinutes(std::int64_t seconds);

// The last-call date of a format that gives none.
inline constexpr const char* kNoLastCallDate = "01-01-80";

}  // namespace getsys
