// SPDX-License-Identifier: MIT
// The printing routine writes a stretch of glyphs into a row at a time; the
// screen it leaves must be the one that a glyph at a time leaves. Each check
// sets the same input through both ways, on random bytes and on real ANSI
// screens, and compares every cell, the cursor, the colour, the bell count
// and the generation that a painter watches.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "dosio/cons.h"
#include "dosio/video.h"
#include "fixtures.h"

namespace {

using dosio::ConsDevice;
using dosio::VideoMemory;

bool PrintActs(unsigned char c) {
  return c == 7 || c == 8 || c == 9 || c == 10 || c == 13;
}

// The printing routine a byte at a time: PutGlyphs of one for each glyph, the
// routine itself for each byte it acts on. Returns how many calls it made
// to Print, each of which adds one to the generation at its end.
int PrintByteAtATime(VideoMemory& video, std::string_view text) {
  int prints = 0;
  for (char c : text) {
    if (PrintActs(static_cast<unsigned char>(c))) {
      video.Print(std::string_view(&c, 1));
      ++prints;
    } else {
      video.PutGlyphs(std::string_view(&c, 1));
    }
  }
  return prints;
}

void ExpectSameScreen(const VideoMemory& fast, const VideoMemory& slow) {
  EXPECT_TRUE(fast.Cells() == slow.Cells());
  EXPECT_EQ(fast.CursorRow(), slow.CursorRow());
  EXPECT_EQ(fast.CursorColumn(), slow.CursorColumn());
  EXPECT_EQ(fast.Attribute(), slow.Attribute());
  EXPECT_EQ(fast.Bells(), slow.Bells());
}

// A screen in the door's layout: status rows 24 and 25, window 1 to 23,
// the cursor somewhere in it and a colour set.
VideoMemory PreparedScreen(std::mt19937& random) {
  VideoMemory video;
  for (int row = 24; row <= dosio::kScreenRows; ++row)
    for (int column = 1; column <= dosio::kScreenColumns; ++column)
      video.Poke(row, column, 'S', 0x70);
  video.SetWindow(1, 23);
  video.Locate(static_cast<int>(random() % 23) + 1,
               static_cast<int>(random() % 80) + 1);
  video.SetAttribute(static_cast<std::uint8_t>(random()));
  return video;
}

// Random bytes leaning towards what screens hold: glyphs in long and short
// stretches, line ends, tabs, backspaces, bells, escapes and form feeds.
std::string RandomScreenBytes(std::mt19937& random, std::size_t length) {
  static constexpr std::string_view kSequences[] = {
      "\x1b[0m", "\x1b[1;33;44m", "\x1b[2J", "\x1b[K",  "\x1b[5;10H",
      "\x1b[3A", "\x1b[s",        "\x1b[u",  "\x1b[1J", "\x1b[12C"};
  std::string bytes;
  while (bytes.size() < length) {
    switch (random() % 8) {
      case 0:
        bytes += "\r\n";
        break;
      case 1:
        bytes += static_cast<char>("\a\b\t\n\r\x0c\x1b"[random() % 7]);
        break;
      case 2:
        bytes += kSequences[random() % std::size(kSequences)];
        break;
      case 3:
        bytes += static_cast<char>(random());
        break;
      default:
        for (std::size_t n = random() % 200; n > 0; --n)
          bytes += static_cast<char>(0x20 + random() % 0xE0);
    }
  }
  return bytes;
}

void ExpectPrintSameBothWays(std::mt19937& random, std::string_view text) {
  VideoMemory fast = PreparedScreen(random);
  VideoMemory slow = fast;
  const std::uint64_t start = fast.Generation();
  fast.Print(text);
  const int prints = PrintByteAtATime(slow, text);
  ExpectSameScreen(fast, slow);
  // One Print call against `prints` of them, the cells and moves alike.
  EXPECT_EQ(fast.Generation() - start + prints, slow.Generation() - start + 1);
}

// The console driver given the bytes whole, and given them a byte at a
// time (each glyph then a stretch of one).
void ExpectConsSameBothWays(std::mt19937& random, std::string_view bytes) {
  VideoMemory whole = PreparedScreen(random);
  VideoMemory single = whole;
  ConsDevice wholeCons(whole);
  ConsDevice singleCons(single);
  wholeCons.Write(bytes);
  for (char c : bytes) singleCons.Write(std::string_view(&c, 1));
  ExpectSameScreen(whole, single);
}

TEST(VideoRuns, PrintOfRandomBytesMatchesAGlyphAtATime) {
  std::mt19937 random(1234);
  for (int round = 0; round < 300; ++round) {
    std::string text = RandomScreenBytes(random, random() % 3000);
    ExpectPrintSameBothWays(random, text);
  }
}

TEST(VideoRuns, PrintOfLongStretchesWrapsAndScrollsAsAGlyphAtATime) {
  std::mt19937 random(99);
  for (std::size_t length : {1u, 79u, 80u, 81u, 160u, 1840u, 5000u}) {
    ExpectPrintSameBothWays(random, std::string(length, '\xb1'));
  }
}

TEST(VideoRuns, ConsOfRandomBytesMatchesAByteAtATime) {
  std::mt19937 random(5678);
  for (int round = 0; round < 300; ++round) {
    std::string bytes = RandomScreenBytes(random, random() % 3000);
    ExpectConsSameBothWays(random, bytes);
  }
}

TEST(VideoRuns, RealScreensMatchAByteAtATime) {
  std::mt19937 random(42);
  const std::string art =
      "\x1b[1;33;44m\xc9\xcd\xcd\xcd\xbb\x1b[0m \xb0\xb1\xb2\xdb Hello \xff"
      "\x1b[0;37;40m caller!\r\n";
  std::string repeated;
  for (int i = 0; i < 200; ++i) repeated += art;
  for (const std::string& screen :
       {fakes::ExampleFile("ZEMBROL.ANS"), fakes::ExampleFile("ZEMBROL.ASC"),
        repeated}) {
    ASSERT_FALSE(screen.empty());
    ExpectConsSameBothWays(random, screen);
    // The stretches between escapes, as the driver hands them on.
    ExpectPrintSameBothWays(random, screen);
  }
}

}  // namespace
