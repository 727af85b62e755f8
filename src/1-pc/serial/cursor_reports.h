// The caller's keys without the terminal's cursor-position reports. The
// door asks the caller's terminal where its cursor is (the ANSI detection,
// the character-set probe), and a terminal answers ESC "[" row ";" column
// "R": late, byte by byte over seconds, or twice. Such a report, complete,
// is never a key, whenever it comes; everything else the caller sends is,
// in the order it came. A byte that may begin a report (an ESC, then "[",
// digits, ";", digits) is held until the report is complete or turns out
// to be none (an arrow key's ESC "[" "A"); then the held bytes are keys as
// they came. What is held is a report's length at most.
//
// The filter does no I/O: bytes in, keys out.
#pragma once

#include <string>

namespace serial {

class CursorReportFilter {
 public:
  // The most digits of a row or a column in a report.
  static constexpr std::size_t kMostDigits = 5;

  // Takes the caller's next byte.
  void Take(char byte);
  // A key is ready: a byte that is no part of a report.
  bool KeyWaiting() const { return next_ < keys_.size(); }
  // The next key; only when one is waiting.
  char NextKey();
  // Forgets what is held and ready (the caller's input is purged).
  void Clear();

 private:
  std::string held_;  // may begin a report
  std::string keys_;  // ready, from next_ on
  std::size_t next_ = 0;
};

}  // namespace serial
