// SPDX-License-Identifier: MIT
// What the drop-file readers share beyond the kit's text and line-file
// conventions: the port and logon-time rules of the line formats.
#pragma once

#include <string>
#include <string_view>

namespace tarvel {
struct Door;
}

namespace dropfiles {

// Sets LogonTimeText and LogonMinute to the present time.
void LogonNow(tarvel::Door& door);

// The port rule of the line formats: the value of the text after its first
// three characters ("COM1", "COM1:"), or of the whole text when it starts
// with a digit (a bare "1", as some BBSes write it); outside 1 to 15 the
// logon is local (ComPort 0, LocalMode 1, BaudRate "LOCAL"). Any other text
// of fewer than three characters is error 5 at `place`.
void TakePortText(tarvel::Door& door, const std::string& text, int place);

// Whether a stripped port line is in a form some BBS writes: "COM" in any
// case, blanks allowed before the number, the number, and an optional
// colon ("COM1", "com1:", "COM 2", "COM0:"), or a bare number ("1", "0").
// A file whose port line is anything else is no drop file of that format.
bool IsPortText(std::string_view text);

// Whether a text is one or more decimal digits and nothing else.
bool IsDigits(std::string_view text);

// The logon line of CALLINFO.BBS and USERINFO.DAT ("14:02 12/24/93"): kept
// whole in LogonTimeLine for the write-back; its first five characters,
// stripped, are LogonTimeText, and LogonMinute follows from them.
void TakeLogonTimeLine(tarvel::Door& door, const std::string& text, int place);

// The last-call date of a format that gives none.
inline constexpr const char* kNoLastCallDate = "01-01-80";

}  // namespace dropfiles
