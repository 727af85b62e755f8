// Tests of the cursor-report filter on bytes.
#include "serial/cursor_reports.h"

#include <gtest/gtest.h>

#include <string>

namespace serial {
namespace {

std::string KeysOf(const std::string& bytes) {
  CursorReportFilter filter;
  std::string keys;
  for (char byte : bytes) {
    filter.Take(byte);
    while (filter.KeyWaiting()) keys += filter.NextKey();
  }
  return keys;
}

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
  filter.Take('x');
  std::string keys;
  while (filter.KeyWaiting()) keys += filter.NextKey();
  EXPECT_EQ(keys, "\x1b[5;7x");
  filter.Take('\x1b');
  filter.Take('[');
  filter.Clear();
  filter.Take('q');
  ASSERT_TRUE(filter.KeyWaiting());
  EXPECT_EQ(filter.NextKey(), 'q');
  EXPECT_FALSE(filter.KeyWaiting());
}

}  // namespace
}  // namespace serial
