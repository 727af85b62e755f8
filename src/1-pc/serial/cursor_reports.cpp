// SPDX-License-Identifier: MIT
// Cursor-position reports: the parser, and the caller's keys without them.
#include "serial/cursor_reports.h"

namespace serial {
namespace {

constexpr char kEsc = 27;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Sets the stage either way, so whatever was half read is dropped whenever this is called.
CursorReportParser::Fit CursorReportParser::Begin(char byte) {
  stage_ = byte == kEsc ? Stage::kBracket : Stage::kIdle;
  return byte == kEsc ? Fit::kStart : Fit::kNone;
}

CursorReportParser::Fit CursorReportParser::Take(char byte) {
  switch (stage_) {
    case Stage::kIdle:
      return Begin(byte);
    case Stage::kBracket:
      if (byte != '[') break;
      stage_ = Stage::kRow;
      digits_ = 0;
      number_[0] = number_[1] = 0;
      return Fit::kStart;
    case Stage::kRow:
    case Stage::kColumn: {
      int part = stage_ == Stage::kRow ? 0 : 1;
      if (IsDigit(byte)) {
        // Counted before the digit is added, so a sixth digit leaves without touching the number,
        // which stays at 99999 at most. Leading zeros count too.
        if (++digits_ > kMostDigits) break;
        number_[part] = number_[part] * 10 + (byte - '0');
        return Fit::kStart;
      }
      if (digits_ == 0 || byte != (part == 0 ? ';' : 'R')) break;
      if (part == 0) {
        stage_ = Stage::kColumn;
        digits_ = 0;
        return Fit::kStart;
      }
      // Copied only here, so Row() and Column() keep the last whole report while a later one is
      // being read or breaks off.
      row_ = number_[0];
      column_ = number_[1];
      stage_ = Stage::kIdle;
      return Fit::kWhole;
    }
  }
  // Out of place: what was taken before is no report, and only an ESC can
  // begin the next one.
  return Begin(byte) == Fit::kStart ? Fit::kRestart : Fit::kNone;
}

// The stage is enough: the digit count and both numbers are set to zero again at the next "[".
void CursorReportParser::Clear() { stage_ = Stage::kIdle; }

bool CursorReportParser::InReport() const { return stage_ != Stage::kIdle; }

void CursorReportFilter::Take(char byte) {
  // The buffer is emptied only when its last key has been taken; otherwise new keys are added
  // behind those still waiting.
  if (next_ == keys_.size()) {
    keys_.clear();
    next_ = 0;
  }
  switch (report_.Take(byte)) {
    case CursorReportParser::Fit::kStart:
      held_ += byte;
      return;
    case CursorReportParser::Fit::kWhole:
      held_.clear();  // a report: no key
      return;
    case CursorReportParser::Fit::kRestart:
      keys_ += held_;
      held_.assign(1, byte);
      return;
    // With nothing held, this passes an ordinary byte straight on as a key.
    case CursorReportParser::Fit::kNone:
      keys_ += held_;
      keys_ += byte;
      held_.clear();
      return;
  }
}

void CursorReportFilter::Continue(const CursorReportParser& begun) {
  if (!begun.InReport()) return;
  // What this filter held began a report that now never ends.
  keys_ += held_;
  held_.clear();
  report_ = begun;
}

char CursorReportFilter::NextKey() { return keys_[next_++]; }

void CursorReportFilter::Clear() {
  // Parser and held bytes must be cleared together, or the parser would finish a report whose
  // start is forgotten.
  report_.Clear();
  held_.clear();
  keys_.clear();
  next_ = 0;
}

}  // namespace serial
