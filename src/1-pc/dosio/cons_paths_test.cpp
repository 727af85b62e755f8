// SPDX-License-Identifier: MIT
// The ANSI driver's quick paths against its general one, on cells. Bytes
// written in one piece take the quick paths (runs of glyphs taken eight
// bytes at a time, colour sequences applied as their numbers are read);
// the same bytes written one at a time take none of them (every sequence
// is cut, collected byte by byte and parsed whole). Both must leave the
// same screen: every cell and colour, the cursor, the attribute, the bells.
// The streams are drawn from what screen files hold (the same colour
// sequences met again and again, which the driver remembers) and from the
// edges the quick paths decide on: numbers held at their largest, parameter
// text at and past its longest, private and unknown sequences, glyphs below
// 0x20.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "dosio/cons.h"
#include "dosio/video.h"

namespace {

using dosio::ConsDevice;
using dosio::VideoMemory;

// The door's layout: the status rows below a text window of rows 1 to 23.
VideoMemory DoorScreen() {
  VideoMemory video;
  for (int row = 24; row <= dosio::kScreenRows; ++row)
    for (int column = 1; column <= dosio::kScreenColumns; ++column)
      video.Poke(row, column, 'S', 0x70);
  video.SetWindow(1, 23);
  return video;
}

// One piece of a stream, drawn at random.
std::string Piece(std::mt19937& random) {
  auto pick = [&](int count) {
    return std::uniform_int_distribution<int>(0, count - 1)(random);
  };
  static const std::vector<std::string> kNumbers = {
      "",      "0",
      "1",     "5",
      "7",     "30",
      "31",    "37",
      "40",    "44",
      "47",    "2",
      "22",    "38",
      "48",    "49",
      "99",    "9999",
      "10000", "123456789012",
      "007",   "0000000000000000000000000000000031"};
  static const std::vector<std::string> kFinals = {"m", "m", "m", "m", "H", "f",
                                                   "A", "B", "C", "D", "J", "K",
                                                   "s", "u", "z", "@", "~"};
  // The colour sequences of one screen file, met again and again.
  static const std::vector<std::string> kRepeated = {
      "\x1b[0;1;31;44m", "\x1b[1;33m", "\x1b[31;32m", "\x1b[44;41m",
      "\x1b[0m",         "\x1b[m",     "\x1b[5;37m",  "\x1b[7m",
      "\x1b[1;7;34m",    "\x1b[40;1m", "\x1b[22;36m", "\x1b[0;30;47m"};
  switch (pick(11)) {
    case 9:
    case 10:
      return kRepeated[pick(static_cast<int>(kRepeated.size()))];
    case 0:
    case 1: {  // a colour sequence or another one, whole
      std::string sequence = "\x1b[";
      int numbers = pick(6);
      for (int i = 0; i < numbers; ++i) {
        if (i > 0) sequence += ';';
        sequence += kNumbers[pick(static_cast<int>(kNumbers.size()))];
      }
      return sequence + kFinals[pick(static_cast<int>(kFinals.size()))];
    }
    case 2: {  // parameter text near its longest (64 bytes)
      std::string text;
      int length = 60 + pick(10);
      while (static_cast<int>(text.size()) < length)
        text += pick(4) == 0 ? ";" : "1";
      return "\x1b[" + text.substr(0, length) + "m";
    }
    case 3: {  // a sequence broken or of another form
      static const std::vector<std::string> kOdd = {
          "\x1b[?25l",     "\x1b[1:2m", "\x1b[ 1m",    "\x1b[1;\r",
          "\x1b[3\x1b[1m", "\x1bX",     "\x1b\x1b[5m", "\x1b[",
          "\x1b",          "\x1b[=7h",  "\x1b[1;3"};
      return kOdd[pick(static_cast<int>(kOdd.size()))];
    }
    case 4: {  // a control
      static const std::string kControls = "\r\n\b\t\a\f";
      return std::string(1,
                         kControls[pick(static_cast<int>(kControls.size()))]);
    }
    default: {  // a run of glyphs, now and then one below 0x20
      std::string run;
      int length = pick(100);
      for (int i = 0; i < length; ++i) {
        int byte = pick(20) == 0 ? 1 + pick(0x1F) : 0x20 + pick(0xE0);
        if (byte == 0x1B || byte == '\f' || byte == '\a' || byte == '\b' ||
            byte == '\t' || byte == '\n' || byte == '\r')
          byte = 0x01;
        run += static_cast<char>(byte);
      }
      return run;
    }
  }
}

void ExpectSameScreen(const VideoMemory& quick, const VideoMemory& general,
                      int stream) {
  ASSERT_EQ(quick.Cells(), general.Cells()) << "stream " << stream;
  EXPECT_EQ(quick.CursorRow(), general.CursorRow()) << "stream " << stream;
  EXPECT_EQ(quick.CursorColumn(), general.CursorColumn())
      << "stream " << stream;
  EXPECT_EQ(quick.Attribute(), general.Attribute()) << "stream " << stream;
  EXPECT_EQ(quick.Bells(), general.Bells()) << "stream " << stream;
}

TEST(ConsPaths, QuickPathsLeaveTheScreenTheGeneralPathLeaves) {
  std::mt19937 random(19);
  for (int stream = 0; stream < 400; ++stream) {
    std::string bytes;
    int pieces = 1 + static_cast<int>(random() % 200);
    for (int i = 0; i < pieces; ++i) bytes += Piece(random);

    VideoMemory quick = DoorScreen();
    ConsDevice(quick).Write(bytes);

    VideoMemory general = DoorScreen();
    ConsDevice bytewise(general);
    for (char c : bytes) bytewise.Write(std::string_view(&c, 1));

    ExpectSameScreen(quick, general, stream);
    if (testing::Test::HasFailure()) return;
  }
}

// Each colour number on every attribute, as the PC's attribute holds it
// (bold the intensity bit, blink bit 7, reverse the two colours swapped,
// the rest of the bits kept), through both paths.
TEST(ConsPaths, EachColourNumberOnEveryAttribute) {
  constexpr std::uint8_t kPcColourOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  auto expected = [&](std::uint8_t attribute, int number) -> std::uint8_t {
    if (number == 0) return 0x07;
    if (number == 1) return attribute | 0x08;
    if (number == 5) return attribute | 0x80;
    if (number == 7)
      return static_cast<std::uint8_t>((attribute & 0x88) |
                                       ((attribute & 0x07) << 4) |
                                       ((attribute & 0x70) >> 4));
    if (number >= 30 && number <= 37)
      return static_cast<std::uint8_t>((attribute & ~0x07) |
                                       kPcColourOfAnsi[number - 30]);
    if (number >= 40 && number <= 47)
      return static_cast<std::uint8_t>((attribute & ~0x70) |
                                       (kPcColourOfAnsi[number - 40] << 4));
    return attribute;
  };
  for (int number = 0; number <= 50; ++number)
    for (int attribute = 0; attribute < 256; ++attribute) {
      const std::string sequence = "\x1b[" + std::to_string(number) + "m";
      VideoMemory whole;
      whole.SetAttribute(static_cast<std::uint8_t>(attribute));
      ConsDevice(whole).Write(sequence);
      VideoMemory cut;
      cut.SetAttribute(static_cast<std::uint8_t>(attribute));
      ConsDevice bytewise(cut);
      for (char c : sequence) bytewise.Write(std::string_view(&c, 1));
      const std::uint8_t want =
          expected(static_cast<std::uint8_t>(attribute), number);
      ASSERT_EQ(whole.Attribute(), want)
          << "number " << number << " on " << attribute;
      ASSERT_EQ(cut.Attribute(), want)
          << "number " << number << " on " << attribute;
    }
}

}  // namespace
