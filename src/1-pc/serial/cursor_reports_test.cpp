// SPDX-License-Identifier: MIT
// Tests of the cursor-report parser and of the filter built on it, on bytes.
#include "serial/cursor_reports.h"

#include <gtest/gtest.h>

#include <string>

namespace serial {
namespace {

// What the parser makes of each byte in turn (n none, s start, w whole,
// r restart), and the reports it found as "row,column" each.
struct Parsed {
  // One letter for each byte taken, so a wrong letter's place tells which byte was misjudged.
  std::string fits;
  std::string reports;
};

// One parser takes the whole string, so the cases with two reports also show that it starts afresh
// after the first. Row and column are read right at the byte that ends a report.
Parsed Parse(const std::string& bytes) {
  CursorReportParser parser;
  Parsed parsed;
  for (char byte : bytes) {
    switch (parser.Take(byte)) {
      case CursorReportParser::Fit::kNone:
        parsed.fits += 'n';
        break;
      case CursorReportParser::Fit::kStart:
        parsed.fits += 's';
        break;
      case CursorReportParser::Fit::kWhole:
        parsed.fits += 'w';
        parsed.reports += std::to_string(parser.Row()) + "," +
                          std::to_string(parser.Column()) + " ";
        break;
      case CursorReportParser::Fit::kRestart:
        parsed.fits += 'r';
        break;
    }
  }
  return parsed;
}

// The letters follow from the parser's stages. For six digits in the row, ESC, "[" and five digits
// give seven "s"; the sixth digit breaks the report off, and it and the ";1R" after it give four
// "n", since only an ESC can begin anew.
TEST(CursorReportParser, FindsWholeReportsWithNumbersOfAtMostFiveDigits) {
  struct Case {
    const char* what;
    // The case without a bracket joins two strings because a hex escape takes in all the hex
    // digits that follow: "\x1b12" would be read as one character.
    std::string bytes;
    std::string fits;
    std::string reports;
  } cases[] = {
      {"a report", "\x1b[12;40R", "sssssssw", "12,40 "},
      {"the smallest", "\x1b[1;1R", "sssssw", "1,1 "},
      {"five digits each", "\x1b[99999;99999R", "sssssssssssssw",
       "99999,99999 "},
      {"leading zeros count as digits", "\x1b[00024;080R", "sssssssssssw",
       "24,80 "},
      {"six digits in the row", "\x1b[123456;1R", "sssssssnnnn", ""},
      {"six digits in the column", "\x1b[1;123456R", "sssssssssnn", ""},
      {"no row", "\x1b[;40R", "ssnnnn", ""},
      {"no column", "\x1b[12;R", "sssssn", ""},
      {"no bracket", std::string("\x1b") + "12;40R", "snnnnnn", ""},
      {"not ended by R", "\x1b[12;40H", "sssssssn", ""},
      {"an arrow key", "\x1b[A", "ssn", ""},
      {"the tail alone", "12;40R", "nnnnnn", ""},
      {"two in a row", "\x1b[2;3R\x1b[4;5R", "ssssswsssssw", "2,3 4,5 "},
      {"an ESC, then a report", "\x1b\x1b[2;3R", "srssssw", "2,3 "},
      {"a report cut off by another", "\x1b[1\x1b[2;3R", "sssrssssw", "2,3 "},
      {"an endless row", "\x1b[" + std::string(20, '7'),
       "sssssss" + std::string(15, 'n'), ""},
  };
  for (const Case& c : cases) {
    Parsed parsed = Parse(c.bytes);
    EXPECT_EQ(parsed.fits, c.fits) << c.what;
    EXPECT_EQ(parsed.reports, c.reports) << c.what;
  }
}

TEST(CursorReportParser, ClearForgetsAReportBegun) {
  CursorReportParser parser;
  for (char byte : std::string("\x1b[5;"))
    EXPECT_EQ(parser.Take(byte), CursorReportParser::Fit::kStart);
  // Without this the parser would still be reading the column, and "7" and "R" would complete the
  // report 5,7.
  parser.Clear();
  EXPECT_EQ(parser.Take('7'), CursorReportParser::Fit::kNone);
  EXPECT_EQ(parser.Take('R'), CursorReportParser::Fit::kNone);
}

// Drains the filter after each byte, as a door reading promptly would. Bytes still held at the end
// are not in the result, so an input that stops inside a report gives fewer keys than it has
// bytes.
std::string KeysOf(const std::string& bytes) {
  CursorReportFilter filter;
  std::string keys;
  for (char byte : bytes) {
    filter.Take(byte);
    while (filter.KeyWaiting()) keys += filter.NextKey();
  }
  return keys;
}

// In the cut report, the second ESC sets the held "\x1b[1" free as keys and is held itself;
// "[2;3R" then completes a report, which vanishes, and "z" follows as a key.
TEST(CursorReportFilter, TakesOutWholeReportsAndKeepsEverythingElse) {
  struct Case {
    std::string bytes;
    std::string keys;
  } cases[] = {
      {"\x1b[12;40R", ""},
      {"a\x1b[1;1Rb", "ab"},
      {"\x1b[24;80R\x1b[24;81R\r", "\r"},    // two answers, then Enter
      {"\x1b[A", "\x1b[A"},                  // an arrow key stays keys
      {"\x1b[12;40x", "\x1b[12;40x"},        // not ended by R
      {"\x1b[;40R", "\x1b[;40R"},            // no row
      {"\x1b[12;R", "\x1b[12;R"},            // no column
      {"\x1b[123456;1R", "\x1b[123456;1R"},  // more digits than a screen
      {"\x1b\x1b[2;3R", "\x1b"},             // an ESC, then a report
      {"\x1b[1\x1b[2;3Rz", "\x1b[1z"},       // a cut report, then one
      {"12;40R", "12;40R"},                  // the tail alone is keys
      {"\x1b[99999;99999R", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(KeysOf(c.bytes), c.keys) << c.bytes;
}

TEST(CursorReportFilter, HoldsTheStartOfAReportUntilItIsDecided) {
  CursorReportFilter filter;
  for (char byte : std::string("\x1b[5;7")) {
    filter.Take(byte);
    EXPECT_FALSE(filter.KeyWaiting());
  }
  // Neither a digit nor "R", so no report can come of it: the five held bytes become keys at once,
  // with the "x" behind them.
  filter.Take('x');
  std::string keys;
  while (filter.KeyWaiting()) keys += filter.NextKey();
  EXPECT_EQ(keys, "\x1b[5;7x");
  filter.Take('\x1b');
  filter.Take('[');
  // Drops the held ESC and "[". Were they kept, the "q" would set them free and the first key
  // would be the ESC.
  filter.Clear();
  filter.Take('q');
  ASSERT_TRUE(filter.KeyWaiting());
  EXPECT_EQ(filter.NextKey(), 'q');
  EXPECT_FALSE(filter.KeyWaiting());
}

TEST(CursorReportFilter, CarriesOnAReportAnotherReaderBegan) {
  struct Case {
    std::string begun;  // what the other reader took
    std::string rest;   // what the filter takes after it
    std::string keys;
  } cases[] = {
      {"\x1b[12;", "41R", ""},          // the report's rest is dropped
      {"\x1b[12;", "41Ryes", "yes"},    // and what follows is keys
      {"\x1b[1", "2;41R\r", "\r"},      // cut in the row
      {"\x1b", "[12;41R", ""},          // cut after the ESC
      {"\x1b[12;", "4x", "4x"},         // no report after all: what came after
      {"\x1b[12;", "\x1b[3;4Rq", "q"},  // another report cuts it off
      {"\x1b[12;41R", "41R", "41R"},    // whole: nothing to carry on
      {"", "41R", "41R"},               // none begun
  };
  for (const Case& c : cases) {
    CursorReportParser begun;
    for (char byte : c.begun) begun.Take(byte);
    CursorReportFilter filter;
    filter.Continue(begun);
    std::string keys;
    for (char byte : c.rest) {
      filter.Take(byte);
      while (filter.KeyWaiting()) keys += filter.NextKey();
    }
    EXPECT_EQ(keys, c.keys) << c.begun << " then " << c.rest;
  }
}

}  // namespace
}  // namespace serial
