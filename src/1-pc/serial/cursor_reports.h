// SPDX-License-Identifier: MIT
// The terminal's cursor-position report, ESC "[" row ";" column "R", found
// in what the caller sends. The door asks the caller's terminal where its
// cursor is (the ANSI detection, the character-set probe), and a terminal
// answers late, byte by byte over seconds, or twice.
//
// CursorReportParser follows the bytes one at a time and tells, for each,
// whether it goes on a report, ends one, or shows that what came before is
// none. Row and column have kMostDigits digits at most: a longer number is
// no report (no screen has that many rows), so a number never overflows.
//
// CursorReportFilter gives the caller's keys without the reports. Such a
// report, complete, is never a key, whenever it comes; everything else the
// caller sends is, in the order it came. A byte that may begin a report (an
// ESC, then "[", digits, ";", digits) is held until the report is complete
// or turns out to be none (an arrow key's ESC "[" "A"); then the held bytes
// are keys as they came. What is held is a report's length at most. A
// report that another reader began (the wait for the terminal's answer,
// which gave up in its middle) is carried on here: its rest is no key
// either, however late it comes.
//
// Neither does I/O: bytes in, keys or reports out.
#pragma once

#include <cstddef>
#include <string>

namespace serial {

class CursorReportParser {
 public:
  // The most digits of a row or a column in a report.
  static constexpr std::size_t kMostDigits = 5;

  // What a byte does to the bytes taken since the last report or the last
  // byte that fitted none.
  enum class Fit {
    kNone,     // they and this byte are no report
    kStart,    // this byte goes on the report they began, or begins one
    kWhole,    // this byte ends a report: Row() and Column() tell it
    kRestart,  // they are no report, and this byte (an ESC) begins one
  };

  Fit Take(char byte);
  // Forgets a report begun.
  void Clear();
  // Bytes taken stand in a report begun (and not yet whole).
  bool InReport() const;
  // The last whole report's row and column.
  int Row() const { return row_; }
  int Column() const { return column_; }

 private:
  enum class Stage { kIdle, kBracket, kRow, kColumn };
  // From the start again with this byte, which follows no report begun.
  Fit Begin(char byte);

  Stage stage_ = Stage::kIdle;
  std::size_t digits_ = 0;  // of the number being read
  int number_[2] = {0, 0};  // the row and the column being read
  int row_ = 0;
  int column_ = 0;
};

class CursorReportFilter {
 public:
  // Takes the caller's next byte.
  void Take(char byte);
  // A key is ready: a byte that is no part of a report.
  bool KeyWaiting() const { return next_ < keys_.size(); }
  // The next key; only when one is waiting.
  char NextKey();
  // Forgets what is held and ready (the caller's input is purged).
  void Clear();
  // Carries on the report that `begun` stands in the middle of, as if this
  // filter had taken its bytes: the rest of it is dropped when it comes.
  // Those bytes were the other reader's, so none is held here: should
  // the report turn out to be none, only the bytes taken here are keys. A
  // parser in no report leaves the filter as it is.
  void Continue(const CursorReportParser& begun);

 private:
  CursorReportParser report_;
  std::string held_;  // may begin a report
  std::string keys_;  // ready, from next_ on
  std::size_t next_ = 0;
};

}  // namespace serial
