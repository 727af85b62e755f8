// Cursor-position reports taken out of the caller's keys.
#include "serial/cursor_reports.h"

#include <string_view>

namespace serial {
namespace {

constexpr char kEsc = 27;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

enum class Fit { kNone, kStart, kWhole };

// How far `held` (which begins with ESC) follows ESC "[" digits ";" digits
// "R".
Fit FitOf(std::string_view held) {
  if (held.size() == 1) return Fit::kStart;
  if (held[1] != '[') return Fit::kNone;
  std::size_t at = 2;
  for (int part = 0; part < 2; ++part) {
    std::size_t digits = 0;
    while (at < held.size() && IsDigit(held[at])) {
      ++at;
      if (++digits > CursorReportFilter::kMostDigits) return Fit::kNone;
    }
    if (at == held.size()) return Fit::kStart;
    if (digits == 0 || held[at] != (part == 0 ? ';' : 'R')) return Fit::kNone;
    ++at;
  }
  return at == held.size() ? Fit::kWhole : Fit::kNone;
}

}  // namespace

void CursorReportFilter::Take(char byte) {
  if (next_ == keys_.size()) {
    keys_.clear();
    next_ = 0;
  }
  if (held_.empty()) {
    if (byte == kEsc)
      held_ = byte;
    else
      keys_ += byte;
    return;
  }
  held_ += byte;
  switch (FitOf(held_)) {
    case Fit::kStart:
      return;
    case Fit::kWhole:
      held_.clear();  // a report: no key
      return;
    case Fit::kNone:
      break;
  }
  // No report: what was held goes as keys. Only its first byte is an ESC,
  // so only the last one can begin a report of its own.
  held_.pop_back();
  keys_ += held_;
  held_.clear();
  Take(byte);
}

char CursorReportFilter::NextKey() { return keys_[next_++]; }

void CursorReportFilter::Clear() {
  held_.clear();
  keys_.clear();
  next_ = 0;
}

}  // namespace serial
