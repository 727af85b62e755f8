// SPDX-License-Identifier: MIT
// Tests of the kit's text, number, line-file and clock conventions and of
// the drop files' port and logon rules.
#include "dropfiles/conventions.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tarvel/errors.h"
#include "tarvel/line_file.h"
#include "tarvel/text.h"
#include "test_door.h"

namespace dropfiles {

using tarvel::HeldInt16Value;
using tarvel::HeldInt32Value;
using tarvel::LineEndOf;

using tarvel::Decimal;
using tarvel::Int16Value;
using tarvel::Int32Value;
using tarvel::NumericValue;
using tarvel::PrintForm;
using tarvel::SignedForm;
using tarvel::SplitLines;

namespace {

// Runs small tables of texts and values through the kit's conversions and the port rules,
// comparing exact results. The number tests go from plain parsing to rounding and then to the two
// ways of meeting a value that does not fit: Int16Value and Int32Value raise an error, while the
// Held forms stop at the limit. The line tests need only byte strings; those for write-back and
// ports use a fake door, whose state carries over from one call to the next.
TEST(NumericValue, TakesTheNumberAtTheStart) {
  // Blanks are skipped even inside a number, so "1 2" is 12 and " - 4" is -4. A second point ends
  // the number, and so does an E: "1E3" is 1.
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"", 0},     {"abc", 0},       {"  42", 42}, {"42abc", 42}, {"-7", -7},
      {"+3", 3},   {"2.5", 2.5},     {" - 4", -4}, {"1 2", 12},   {".5", 0.5},
      {"COM1", 0}, {"3.25.1", 3.25}, {"-", 0},     {"1E3", 1},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(NumericValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumericValue, RoundsHalvesToTheEvenNeighbour) {
  EXPECT_EQ(Int16Value("2.5", 0), 2);
  EXPECT_EQ(Int16Value("3.5", 0), 4);
  EXPECT_EQ(Int16Value("-2.5", 0), -2);
  // Not a half, so it goes to the nearer number, 3, and not to the even one.
  EXPECT_EQ(Int16Value("2.51", 0), 3);
  EXPECT_EQ(Int32Value("100000.5", 0), 100000);
}

// Halves to the even neighbour, also where adding a half first would go
// wrong (just below a half) and where no fraction is left to round.
TEST(NumericValue, RoundHalfEvenAtTheEdges) {
  // Adding 0.5 to 0.49999999999999994 gives 1.0 in a double, so rounding down afterwards would
  // yield 1. At 4503599627370497 doubles are 1 apart, and adding a half would move the whole
  // number to its even neighbour, 4503599627370498.
  struct Case {
    double value;
    double rounded;
  } cases[] = {
      {0.5, 0},
      {1.5, 2},
      {-1.5, -2},
      {2.4999999999999996, 2},
      {0.49999999999999994, 0},
      {4503599627370495.5, 4503599627370496.0},
      {-4503599627370495.5, -4503599627370496.0},
      {4503599627370497.0, 4503599627370497.0},
      {1e300, 1e300},
      {-7, -7},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tarvel::RoundHalfEven(c.value), c.rounded) << c.value;
  // -0.25 rounds to minus zero, which compares equal to 0; only the sign bit tells them apart.
  EXPECT_TRUE(std::signbit(tarvel::RoundHalfEven(-0.25)));
  EXPECT_TRUE(std::isnan(tarvel::RoundHalfEven(std::nan(""))));
  EXPECT_EQ(tarvel::RoundHalfEven(HUGE_VAL), HUGE_VAL);
}

TEST(NumericValue, TooLargeForTheFieldIsOverflow) {
  EXPECT_EQ(Int16Value("32767", 0), 32767);
  EXPECT_EQ(Int16Value("-32768", 0), -32768);
  // Caught by hand, since the test also looks inside the error: number 6 for the overflow, and as
  // its line the 17 passed in as the place.
  try {
    Int16Value("32768", 17);
    FAIL() << "no error";
  } catch (const tarvel::RunTimeError& error) {
    EXPECT_EQ(error.number, 6);
    EXPECT_EQ(error.line, 17);
  }
  EXPECT_THROW(Int32Value("2147483648", 0), tarvel::RunTimeError);
  EXPECT_EQ(Int32Value("2147483647", 0), 2147483647);
  EXPECT_THROW(Int16Value("99999999999999999999999", 0), tarvel::RunTimeError);
}

// A drop file's number that does not fit is held to the field's range.
TEST(NumericValue, HeldToTheFieldsRange) {
  struct Case {
    // A std::string and not a const char*, because one row builds its text at run time: 400 nines,
    // more than a double can hold.
    std::string text;
    std::int16_t held16;
    std::int32_t held32;
  } cases[] = {
      {"32767", 32767, 32767},
      {"32768", 32767, 32768},
      {"-40000", -32768, -40000},
      {"2.5", 2, 2},
      {"2147483648", 32767, 2147483647},
      {"-9999999999", -32768, -2147483647 - 1},
      {"99999999999999999999999", 32767, 2147483647},
      {std::string(400, '9'), 32767, 2147483647},
      {"abc", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HeldInt16Value(c.text), c.held16) << c.text;
    EXPECT_EQ(HeldInt32Value(c.text), c.held32) << c.text;
  }
}

TEST(SplitLines, TakesEveryLineEndAndStopsAtCtrlZ) {
  EXPECT_EQ(SplitLines("a\r\nb\nc\rd"),
            (std::vector<std::string>{"a", "b", "c", "d"}));
  // An empty line in the middle counts, but the line end that closes the text does not open
  // another line.
  EXPECT_EQ(SplitLines("a\r\n\r\nb\r\n"),
            (std::vector<std::string>{"a", "", "b"}));
  // The literal is split because a hex escape takes in every hex digit that follows, and "c" is
  // one.
  EXPECT_EQ(SplitLines("a\r\nb\x1a"
                       "c\r\n"),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(SplitLines("").empty());
}

TEST(SplitLines, LineEndOfTheFirstLine) {
  // With no line end before the text stops, the answer is CR LF. Ctrl-Z stops it too, so the "\n"
  // after "\x1a" is not seen.
  struct Case {
    const char* bytes;
    const char* lineEnd;
  } cases[] = {{"a\r\nb\n", "\r\n"}, {"a\nb\r\n", "\n"}, {"a\rb", "\r"},
               {"a\r", "\r"},        {"a", "\r\n"},      {"", "\r\n"},
               {"\x1a\n", "\r\n"},   {"\n", "\n"}};
  for (const Case& c : cases)
    EXPECT_EQ(LineEndOf(c.bytes), c.lineEnd) << c.bytes;
}

TEST(SplitLines, LineEndOfEachLine) {
  using Ends = std::vector<std::string>;
  // A last line without an end gives an empty string, so the list stays as long as that of
  // SplitLines. Ctrl-Z straight after a line end adds no entry.
  struct Case {
    const char* bytes;
    Ends ends;
  } cases[] = {{"a\r\nb\nc\rd", {"\r\n", "\n", "\r", ""}},
               {"a\n\r\nb\r", {"\n", "\r\n", "\r"}},
               {"a\r\nb\x1a", {"\r\n", ""}},
               {"a\r\n\x1a\r\n", {"\r\n"}},
               {"\n\n", {"\n", "\n"}},
               {"", {}}};
  for (const Case& c : cases) {
    EXPECT_EQ(tarvel::LineEndsOf(c.bytes), c.ends) << c.bytes;
    EXPECT_EQ(tarvel::LineEndsOf(c.bytes).size(), SplitLines(c.bytes).size())
        << c.bytes;
  }
}

TEST(NumberForms, MatchBasic) {
  // The blank stands where a minus sign would; PrintForm adds another after the number, and
  // Decimal has neither.
  EXPECT_EQ(SignedForm(5), " 5");
  EXPECT_EQ(SignedForm(-5), "-5");
  EXPECT_EQ(PrintForm(53), " 53 ");
  EXPECT_EQ(Decimal(-12), "-12");
}

TEST(LineFiles, WriteBackIsWholeAndKeepsTheOldFileOnFailure) {
  fakes::TestDoor t;
  t.WriteFile("door.sys", "old\r\n");
  // The second write of DOOR.SYS finds the disk full.
  t.disk.Plant({.path = "DOOR.SYS", .nth = 2});
  // The fake disk takes "DOOR.SYS" and "door.sys" as the same file.
  tarvel::WriteLineFile(t.door.pc.disk, "DOOR.SYS", {"a", "b"}, 1);
  EXPECT_EQ(t.ReadFile("door.sys"), "a\r\nb\r\n");
  EXPECT_THROW(tarvel::WriteLineFile(t.door.pc.disk, "DOOR.SYS", {"c"}, 1),
               tarvel::RunTimeError);
  // Still the bytes of the first call: the failed one left neither its "c" nor a file cut short.
  EXPECT_EQ(t.ReadFile("door.sys"), "a\r\nb\r\n");
}

TEST(PortText, OutsideOneToFifteenIsALocalLogon) {
  fakes::TestDoor t;
  // The valid port has to come first: TakePortText sets LocalMode to 1 for a local logon but never
  // clears it, so after "COM0" the check for 0 would fail on this same door.
  TakePortText(t.door, "COM2", 1);
  EXPECT_EQ(t.door.state.ComPort, 2);
  EXPECT_EQ(t.door.state.LocalMode, 0);
  TakePortText(t.door, "COM0", 1);
  EXPECT_EQ(t.door.state.ComPort, 0);
  EXPECT_EQ(t.door.state.LocalMode, 1);
  EXPECT_EQ(t.door.state.BaudRate, "LOCAL");
  EXPECT_THROW(TakePortText(t.door, "CO", 1), tarvel::RunTimeError);
  EXPECT_THROW(TakePortText(t.door, "", 1), tarvel::RunTimeError);
}

// A bare port number is that port; "COM1" and "COM1:" as before.
TEST(PortText, BareNumberIsThatPort) {
  // "99999" is held to 32767 and so lies outside 1 to 15. "2:" starts with a digit, is read whole,
  // and its number ends at the colon.
  struct Case {
    const char* text;
    int comPort;
    int localMode;
  } cases[] = {{"1", 1, 0},     {"3", 3, 0},     {"15", 15, 0},
               {"0", 0, 1},     {"99999", 0, 1}, {"COM1", 1, 0},
               {"COM1:", 1, 0}, {"com4", 4, 0},  {"COM99999", 0, 1},
               {"2:", 2, 0}};
  for (const Case& c : cases) {
    fakes::TestDoor t;
    TakePortText(t.door, c.text, 1);
    EXPECT_EQ(t.door.state.ComPort, c.comPort) << c.text;
    EXPECT_EQ(t.door.state.LocalMode, c.localMode) << c.text;
  }
}

// The port lines real BBSes write, and texts that name no port: a file
// whose port line is one of these is not the drop file it is named as.
TEST(PortText, FormsThatNameAPort) {
  // Only the form counts here: "COM0", "COM16" and "COM99999" pass, and TakePortText later makes
  // them local logons.
  for (const char* text : {"COM1", "COM1:", "com1", "com1:", "Com2:", "COM0",
                           "COM0:", "com0:", "COM 1", "COM  3:", "COM15",
                           "COM16", "COM99999", "1", "0", "15", "2:"})
    EXPECT_TRUE(IsPortText(text)) << text;
  // "COM" and "COM:" have no digits left once the name and colon are gone. Blanks are skipped only
  // right after "COM", so "1 2" fails although NumericValue reads it as 12.
  for (const char* text :
       {"", "hello", "COM", "COM:", "CO1", "COMX", "COM1X", "COM1::", "LOCAL",
        ":", "1 2", "COM1 19200", "-1", "COM-1", "1.5", "\x01\x7f\xff"})
    EXPECT_FALSE(IsPortText(text)) << text;
}

}  // namespace
}  // namespace dropfiles
