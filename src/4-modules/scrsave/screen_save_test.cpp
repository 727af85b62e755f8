// SPDX-License-Identifier: MIT
// Tests of SaveScreen and ResendScreen.
#include "scrsave/screen_save.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "caller_session.h"
#include "dosio/video.h"
#include "test_door.h"

namespace {

using scrsave::ResendScreen;
using scrsave::SaveScreen;
using scrsave::ScreenBuffer;

constexpr std::uint16_t CellOf(char character, int attribute) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(character) |
                                    attribute << 8);
}

// A caller on the line with an ANSI colour terminal.
class ScreenSaveTest : public ::testing::Test {
 protected:
  ScreenSaveTest() { fakes::StartCaller(t); }

  // The sends of the screen's text: every send but the clear before it and
  // the line ends between the rows.
  std::vector<std::string> TextSends() const {
    std::vector<std::string> texts;
    for (std::size_t i = 1; i < t.serial.sends.size(); ++i)
      if (t.serial.sends[i] != "\r\n") texts.push_back(t.serial.sends[i]);
    return texts;
  }

  fakes::TestDoor t;
  tarvel::DoorState& s = t.door.state;
};

TEST_F(ScreenSaveTest, OneColourScreenGoesOutRowByRow) {
  ScreenBuffer buffer;
  for (int i = 0; i < 2000; ++i)
    buffer[i] = CellOf(static_cast<char>('A' + i / 80), 0x1E);  // 14 on 1
  ResendScreen(t.door, buffer);

  ASSERT_FALSE(t.serial.sends.empty());
  EXPECT_NE(t.serial.sends[0].find("\x1b[2J"), std::string::npos);
  std::vector<std::string> texts = TextSends();
  ASSERT_EQ(texts.size(), 23u);
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(texts[row - 1], "\x1b[" + std::to_string(row) +
                                  ";1f\x1b[1;33;44m" +
                                  std::string(80, 'A' + row - 1) + "\x1b[0m")
        << row;
  }
  // Rows 1 to 22 end with a line end; row 23 does not.
  const auto& sends = t.serial.sends;
  for (std::size_t i = 1; i + 1 < sends.size(); ++i) {
    if (sends[i] != "\r\n") {
      EXPECT_EQ(sends[i + 1], "\r\n") << i;
    }
  }
  EXPECT_NE(sends.back(), "\r\n");
  // Rows 24 and 25 are the sysop's.
  EXPECT_EQ(t.serial.sent.find(std::string(80, 'X')), std::string::npos);
  EXPECT_EQ(t.serial.sent.find(std::string(80, 'Y')), std::string::npos);
}

TEST_F(ScreenSaveTest, ColourChangesBlinkAndCharacterZero) {
  ScreenBuffer buffer;
  buffer.fill(CellOf(' ', 7));
  buffer[80 + 4] = CellOf('*', 135);  // row 2, column 5: 7 on 0, blinking
  buffer[80 + 5] = CellOf('b', 7);
  buffer[2 * 80 + 0] = CellOf('\0', 7);  // row 3, column 1
  buffer[2 * 80 + 1] = CellOf('z', 7);
  ResendScreen(t.door, buffer);

  std::vector<std::string> texts = TextSends();
  // Row 2: the run before the blinking cell, the cell alone with blink on,
  // the empty run in its colour, the next cell alone, the rest of the row.
  ASSERT_GE(texts.size(), 6u);
  EXPECT_EQ(texts[1], "\x1b[2;1f\x1b[0;37;40m    \x1b[0m");
  EXPECT_EQ(texts[2], "\x1b[2;5f\x1b[5;37;40m*\x1b[0m");
  EXPECT_EQ(texts[3], "\x1b[2;6f\x1b[5;37;40m\x1b[0m");
  EXPECT_EQ(texts[4], "\x1b[2;6f\x1b[0;37;40mb\x1b[0m");
  EXPECT_EQ(texts[5],
            "\x1b[2;7f\x1b[0;37;40m" + std::string(74, ' ') + "\x1b[0m");
  // Row 3 starts with the character 0, sent as it stands.
  ASSERT_GE(texts.size(), 7u);
  EXPECT_EQ(texts[6], "\x1b[3;1f\x1b[0;37;40m" + std::string(1, '\0') + "z" +
                          std::string(78, ' ') + "\x1b[0m");
  EXPECT_EQ(texts.size(), 23u + 4u);

  dosio::VideoMemory caller = fakes::CallerScreen(t.serial);
  EXPECT_EQ(caller.At(2, 5), (dosio::Cell{'*', 135}));
  EXPECT_EQ(caller.At(2, 6), (dosio::Cell{'b', 7}));
  EXPECT_EQ(caller.At(3, 1).character, 0);
}

// The copy taken of a screen with text in several colours paints the same
// rows 1 to 23 on the caller's terminal and on the local screen.
TEST_F(ScreenSaveTest, SavedScreenComesBackOnBothSides) {
  struct Text {
    int row;
    int column;
    const char* text;
    int attribute;
  };
  const Text texts[] = {{1, 1, "Top line", 0x0F},
                        {5, 30, "in the middle", 0x1E},
                        {12, 75, "edge!", 0x8C},  // 12 on 0, blinking
                        {23, 1, "bottom row", 0x0A}};
  for (const Text& text : texts)
    for (int i = 0; text.text[i] != '\0'; ++i)
      t.video.Poke(text.row, text.column + i,
                   static_cast<std::uint8_t>(text.text[i]),
                   static_cast<std::uint8_t>(text.attribute));
  for (int column = 1; column <= 80; ++column)
    t.video.Poke(24, column, 'S', 0x70);

  ScreenBuffer buffer;
  SaveScreen(t.door, buffer);
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      const dosio::Cell& cell = t.video.At(row, column);
      ASSERT_EQ(buffer[(row - 1) * 80 + column - 1],
                CellOf(static_cast<char>(cell.character), cell.attribute));
    }

  dosio::VideoMemory before = t.video;
  ResendScreen(t.door, buffer);
  dosio::VideoMemory caller = fakes::CallerScreen(t.serial);
  for (int row = 1; row <= 23; ++row)
    for (int column = 1; column <= 80; ++column) {
      const dosio::Cell& original = before.At(row, column);
      EXPECT_EQ(caller.At(row, column), original) << row << "," << column;
      EXPECT_EQ(t.video.At(row, column), original) << row << "," << column;
    }
  EXPECT_EQ(t.serial.sent.find('S'), std::string::npos);
}

}  // namespace
