// SPDX-License-Identifier: MIT
// The emulated PC's video memory: cursor, text window, colour and the local
// printing routine's wrapping and scrolling.
#include "dosio/video.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dosio::Cell;
using dosio::VideoMemory;

// Joins the 80 characters of a row read through At, leaving the attributes out, so a comparison
// with it checks text only and colours need their own check.
std::string Row(const VideoMemory& video, int row) {
  std::string text;
  for (int column = 1; column <= dosio::kScreenColumns; ++column)
    text += static_cast<char>(video.At(row, column).character);
  return text;
}

TEST(VideoTest, SetColourPacksLikeThePc) {
  VideoMemory video;
  EXPECT_EQ(video.Attribute(), 7);
  video.SetColour(15, 0);
  EXPECT_EQ(video.Attribute(), 0x0F);
  // 28 is 16 + 12: the 16 becomes the blink bit 0x80 and the 12 stays as the low four bits, giving
  // 0x8C.
  video.SetColour(28, 0);  // blinking light red
  EXPECT_EQ(video.Attribute(), 0x8C);
  video.SetColour(0, 7);
  EXPECT_EQ(video.Attribute(), 0x70);
}

TEST(VideoTest, LocateAndWindowAreHeldToTheScreen) {
  VideoMemory video;
  video.Locate(0, 0);
  EXPECT_EQ(video.CursorRow(), 1);
  EXPECT_EQ(video.CursorColumn(), 1);
  video.Locate(30, 99);
  EXPECT_EQ(video.CursorRow(), 25);
  EXPECT_EQ(video.CursorColumn(), 80);

  video.SetWindow(1, 23);
  EXPECT_EQ(video.WindowTop(), 1);
  EXPECT_EQ(video.WindowBottom(), 23);
  EXPECT_EQ(video.CursorRow(), 1);
  // A bottom above the top is raised to it, which leaves a window of one row, 20 to 20.
  video.SetWindow(20, 10);
  EXPECT_EQ(video.WindowTop(), 20);
  EXPECT_EQ(video.WindowBottom(), 20);
  EXPECT_EQ(video.CursorRow(), 20);
}

TEST(VideoTest, PrintWrapsAndScrollsOnlyTheWindow) {
  VideoMemory video;
  for (int column = 1; column <= 80; ++column) video.Poke(24, column, 'S', 7);
  video.SetWindow(1, 23);
  video.Print("top");
  // Three columns are left on the window's last row, so "abc" fills 78 to 80 and "d" needs a new
  // row: one scroll, which lifts "abc" to row 22.
  video.Locate(23, 78);
  video.SetColour(15, 1);
  video.Print("abcd");
  EXPECT_EQ(Row(video, 21), std::string(80, ' '));
  EXPECT_EQ(Row(video, 22), std::string(77, ' ') + "abc");
  EXPECT_EQ(Row(video, 23), "d" + std::string(79, ' '));
  // Nothing was printed in column 80 of the new row, so its attribute comes from the scroll's
  // blanking in the current colour: 1 * 16 + 15 = 0x1F.
  EXPECT_EQ(video.At(23, 80), (Cell{' ', 0x1F}));
  EXPECT_EQ(Row(video, 24), std::string(80, 'S'));
  EXPECT_EQ(video.CursorRow(), 23);
  EXPECT_EQ(video.CursorColumn(), 2);
  // "top" scrolled off the window's first row.
  EXPECT_EQ(Row(video, 1), std::string(80, ' '));
}

TEST(VideoTest, LineFeedBelowTheWindowMovesWithoutScrolling) {
  VideoMemory video;
  video.SetWindow(1, 23);
  video.Poke(1, 1, 'x', 7);
  video.Locate(24, 5);
  video.LineFeed();
  EXPECT_EQ(video.CursorRow(), 25);
  // Already on the screen's last row, the cursor stays there, and the 'x' in row 1 shows that the
  // window did not scroll.
  video.LineFeed();
  EXPECT_EQ(video.CursorRow(), 25);
  EXPECT_EQ(video.At(1, 1).character, 'x');
}

TEST(VideoTest, TabNearTheRowEndWraps) {
  VideoMemory video;
  // With tab stops eight columns apart, the one after 73 would be 81, past the row's end.
  video.Locate(3, 77);
  video.Print("\t");
  EXPECT_EQ(video.CursorRow(), 4);
  EXPECT_EQ(video.CursorColumn(), 1);
}

TEST(VideoTest, GenerationGrowsOnChanges) {
  VideoMemory video;
  std::uint64_t before = video.Generation();
  video.Print("x");
  EXPECT_GT(video.Generation(), before);
  // Taken afresh so that the cursor move is measured alone: it must count as a change even though
  // no cell differs.
  before = video.Generation();
  video.Locate(2, 2);
  EXPECT_GT(video.Generation(), before);
}

}  // namespace
