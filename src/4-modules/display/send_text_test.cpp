// SPDX-License-Identifier: MIT
// Tests of SendText: colours, colour codes, placement and the two forms.
#include "display/send_text.h"

#include <gtest/gtest.h>

#include "caller_session.h"
#include "clreol/clear_to_end_of_line.h"
#include "test_door.h"

namespace display {
namespace {

// Checks the exact bytes that reach the fake link, and in places the local screen and the cursor
// fields, for calls made by a remote caller. The fixture supplies a started session, and each test
// changes just the mode fields it is about. `t.serial.sent` grows with every send, so tests that
// compare it after a later call clear it first. Setting AnsiMode to 0 leaves the bare text, which
// keeps expectations about the plain copy free of position and colour sequences.
const std::string E = "\x1b";

// A remote ANSI colour caller.
class SendTextTest : public ::testing::Test {
 protected:
  SendTextTest() { fakes::StartCaller(t); }
  fakes::TestDoor t;
  // Must stay declared after `t`: members are initialised in the order of declaration, and this
  // refers into it.
  tarvel::DoorState& s = t.door.state;
};

TEST_F(SendTextTest, PressEnterPromptInAnsi) {
  SendText(t.door, " Press (%}ENTER}) to Continue ",
           {.foreground = 12,
            .row = 23,
            .column = 1,
            .centre = 1,
            .colourCodes = 1});
  // The visible text has 27 characters, so it starts at column (80 - 27) / 2 = 26. '}' is colour
  // 15 and '%' makes it blink; as a bright colour it takes two pairs, the second with '5' in place
  // of '1'.
  EXPECT_EQ(t.serial.sent, E + "[23;26f" + E + "[1;31;40m Press (" + E + "[0m" +
                               E + "[1;37;40m" + E + "[5;37;40mENTER" + E +
                               "[0m" + E + "[1;31;40m) to Continue " + E +
                               "[0m");
  // Column 26 plus 27 visible characters; the markers and sequences do not count.
  EXPECT_EQ(s.CursorColumn, 53);
  EXPECT_EQ(s.CursorRow, 23);
  EXPECT_EQ(t.ScreenRow(23).substr(25, 27), " Press (ENTER) to Continue ");
}

TEST_F(SendTextTest, PressEnterPromptInPlainAndWithoutGraphics) {
  s.AnsiMode = 0;
  SendText(t.door, " Press (%}ENTER}) to Continue ",
           {.foreground = 12,
            .row = 23,
            .column = 1,
            .centre = 1,
            .colourCodes = 1});
  EXPECT_EQ(t.serial.sent, " Press (ENTER) to Continue ");
  t.serial.sent.clear();
  // With ANSI on but graphics off, the caller still gets the position and the closing reset, but
  // no colours in between.
  s.AnsiMode = -1;
  s.GraphicsMode = 0;
  SendText(t.door, " Press (%}ENTER}) to Continue ",
           {.foreground = 12,
            .row = 23,
            .column = 1,
            .centre = 1,
            .colourCodes = 1});
  EXPECT_EQ(t.serial.sent,
            E + "[23;26f Press (ENTER) to Continue " + E + "[0m");
}

// With ANSI off the plain copy is what goes out, so these cases check the removal of markers and
// prefixes. A lone marker stays, and either order of '*' and '%' is taken as one prefix.
TEST_F(SendTextTest, ColourCodeForms) {
  struct Case {
    const char* text;
    std::string plain;
  } cases[] = {
      {"a@b", "a@b"},         {"*@note@", "note"},
      {"*%{x{", "x"},         {"%*{x{ and ^red^", "x and red"},
      {"@a ^b^ c@", "a b c"}, {"~one~`two`", "onetwo"},
  };
  s.AnsiMode = 0;
  for (const Case& c : cases) {
    t.serial.sent.clear();
    SendText(t.door, c.text, {.colourCodes = 1});
    EXPECT_EQ(t.serial.sent, c.plain) << c.text;
  }
}

TEST_F(SendTextTest, DarkBlinkingStretchUsesThirdCharacter) {
  SendText(t.door, "*%{x{", {.foreground = 7, .colourCodes = 1});
  // Brown (6) blinking: the third character of its pair becomes 5.
  EXPECT_NE(t.serial.sent.find(E + "[5;33;40mx"), std::string::npos)
      << t.serial.sent;
  t.serial.sent.clear();
  // '@' is 11, so the '*' makes it 3, dark cyan, without a blink.
  SendText(t.door, "*@note@", {.foreground = 7, .colourCodes = 1});
  EXPECT_NE(t.serial.sent.find(E + "[0;36;40mnote"), std::string::npos);
}

// The "c" still stands inside the '@' pair, yet it is expected in the call's colour 7 and not in
// 11.
TEST_F(SendTextTest, InnerPairReturnsToTheCallsColour) {
  SendText(t.door, "@a ^b^ c@", {.foreground = 7, .colourCodes = 1});
  std::string after_b = E + "[0m" + E + "[0;37;40m c";
  EXPECT_NE(t.serial.sent.find(after_b), std::string::npos) << t.serial.sent;
}

// The markers survive although colour codes are asked for, and the call itself puts LiteralOutput
// back to 0.
TEST_F(SendTextTest, LiteralOutputShowsMarkersAsTyped) {
  s.AnsiMode = 0;
  s.LiteralOutput = 1;
  SendText(t.door, "@x@", {.colourCodes = 1});
  EXPECT_EQ(t.serial.sent, "@x@");
  EXPECT_EQ(s.LiteralOutput, 0);
}

TEST_F(SendTextTest, CentringAndBounds) {
  s.AnsiMode = 0;
  struct Case {
    std::size_t length;
    int column;
  } cases[] = {{30, 25}, {79, 1}, {80, 1}};
  for (const Case& c : cases) {
    s.CursorColumn = 7;
    SendText(t.door, std::string(c.length, 'x'), {.centre = 1});
    // Lengths 30, 79 and 80 start at columns 25, 1 and 1. They would end at 55, 80 and 81, and the
    // last is held at 80.
    EXPECT_EQ(s.CursorColumn, std::min<int>(80, c.column + c.length))
        << c.length;
  }
  s.CursorColumn = 7;
  s.AnsiMode = -1;
  t.serial.sent.clear();
  // One character too long to centre, so the text starts at the column 7 set above.
  SendText(t.door, std::string(81, 'x'), {.centre = 1});
  EXPECT_EQ(t.serial.sent.substr(0, 6), E + "[1;7f");
  EXPECT_EQ(s.CursorColumn, 80);

  t.serial.sent.clear();
  // Row 30 is pulled up to 23, and the row 0 of the next call means no change.
  SendText(t.door, "x", {.row = 30});
  EXPECT_EQ(s.CursorRow, 23);
  SendText(t.door, "y", {.row = 0, .column = 5});
  EXPECT_EQ(s.CursorRow, 23);
}

// 99, 8 and -1 lie outside the tables and fall back to white or black. The pair 6 and 6 shows the
// PC order: brown is 33 as a foreground and 43 as a background.
TEST_F(SendTextTest, ColourPieces) {
  std::string f, b;
  struct Case {
    int foreground, background;
    std::string piece, back;
  } cases[] = {{15, 0, E + "[1;37;", "40m"},  {99, 8, E + "[1;37;", "40m"},
               {-1, -1, E + "[1;37;", "40m"}, {4, 1, E + "[0;31;", "44m"},
               {12, 7, E + "[1;31;", "47m"},  {6, 6, E + "[0;33;", "43m"}};
  for (const Case& c : cases) {
    BuildAnsiColour(t.door, c.foreground, c.background, f, b);
    EXPECT_EQ(f, c.piece) << c.foreground;
    EXPECT_EQ(b, c.back) << c.background;
  }
  s.GraphicsMode = 0;
  BuildAnsiColour(t.door, 4, 1, f, b);
  EXPECT_EQ(f + b, E + "[1;37;40m");
  EXPECT_EQ(BlinkPair(E + "[0;31;40m", 4), E + "[5;31;40m");
  // A bright colour keeps its own pair and gains a blinking copy; the dark one above is changed in
  // place.
  EXPECT_EQ(BlinkPair(E + "[1;31;40m", 12), E + "[1;31;40m" + E + "[5;31;40m");
}

TEST_F(SendTextTest, BellGoesToTheCallerOnly) {
  s.AnsiMode = 0;
  SendText(t.door, "hi", {.bell = 1});
  EXPECT_EQ(t.serial.sent, "hi\a");
  EXPECT_EQ(t.video.Bells(), 0);
}

// Row 2, column 3 is index 2 in the screen row, which counts from 0.
TEST_F(SendTextTest, LocalModeSendsNothingToTheLink) {
  s.LocalMode = 1;
  SendText(t.door, "hello", {.row = 2, .column = 3});
  EXPECT_TRUE(t.serial.sent.empty());
  EXPECT_EQ(t.ScreenRow(2).substr(2, 5), "hello");
}

TEST_F(SendTextTest, CaseChange) {
  s.AnsiMode = 0;
  SendText(t.door, "MiXed", {.caseChange = 1});
  SendText(t.door, "MiXed", {.caseChange = -1});
  // 2 is neither 1 nor -1, so the letters stay as they are.
  SendText(t.door, "MiXed", {.caseChange = 2});
  EXPECT_EQ(t.serial.sent, "MIXEDmixedMiXed");
}

TEST_F(SendTextTest, NewLinesPastTheBottomRow) {
  s.CursorRow = 22;
  SendNewLines(t.door, 3);
  EXPECT_EQ(s.CursorRow, 23);
  EXPECT_EQ(s.CursorColumn, 1);
  // The first line end moves from row 22 to 23; the other two pass the bottom and are sent twice,
  // 1 + 2 + 2 = 5. After a bare Enter, below, the extra ones are left out.
  EXPECT_EQ(t.serial.sent, "\r\n\r\n\r\n\r\n\r\n");
  t.serial.sent.clear();
  s.CursorRow = 22;
  s.InputText = "\r";
  SendNewLines(t.door, 3);
  EXPECT_EQ(t.serial.sent, "\r\n\r\n\r\n");
  t.serial.sent.clear();
  SendNewLines(t.door, 0);
  SendNewLines(t.door, -2);
  EXPECT_TRUE(t.serial.sent.empty());
}

// 12 becomes 4, red, which is 41 in ANSI; 40 is above 31 and becomes 0. Without ANSI the caller
// gets a form feed.
TEST_F(SendTextTest, ClearScreenNormalisesAndHomesVtTerminals) {
  int background = 12;
  s.CursorRow = 9;
  ClearScreen(t.door, background);
  EXPECT_EQ(background, 4);
  EXPECT_EQ(t.serial.sent, E + "[1;37;41m" + E + "[2J" + E + "[H");
  EXPECT_EQ(s.CursorRow, 1);
  t.serial.sent.clear();
  s.AnsiMode = 0;
  background = 40;
  ClearScreen(t.door, background);
  EXPECT_EQ(background, 0);
  EXPECT_EQ(t.serial.sent, "\f");
}

// Row 24 and column 81 lie outside the door's window, and nothing is sent for them. The valid call
// moves the cursor from 5, 9 to the place it was given.
TEST_F(SendTextTest, ClearToEndOfLine) {
  clreol::ClearToEndOfLine(t.door, 24, 1, 0);
  clreol::ClearToEndOfLine(t.door, 1, 81, 0);
  EXPECT_TRUE(t.serial.sent.empty());
  s.CursorRow = 5;
  s.CursorColumn = 9;
  clreol::ClearToEndOfLine(t.door, 23, 1, 0);
  EXPECT_EQ(t.serial.sent, E + "[23;1f" + E + "[0;30;40m" + E + "[0m" + E +
                               "[1;37;40m" + E + "[0K" + E + "[23;1f" + E +
                               "[0;30;40m" + E + "[0m");
  EXPECT_EQ(s.CursorRow, 23);
  EXPECT_EQ(s.CursorColumn, 1);
}

// "%*{" and "*@" go, while the closing '{' and '@' stay for the pair loop. The '%' before "d"
// stays too, because 'd' is no marker.
TEST_F(SendTextTest, StripCodePrefixesLeavesClosingMarkers) {
  std::string text = "a%*{b{ *@c@ %d";
  StripCodePrefixes(text, 1);
  EXPECT_EQ(text, "ab{ c@ %d");
}

TEST_F(SendTextTest, MusicGoesToTheCallerInOnePiece) {
  s.CursorColumn = 4;
  PlayAnsiMusic(t.door, "MFT120O3C");
  // Looks at the last single send, not at the collected bytes, so a tune split over two sends
  // would fail here.
  EXPECT_EQ(t.serial.sends.back(), E + "[MMFT120O3C\x0e");
  EXPECT_EQ(s.CursorColumn, 4);
}

}  // namespace
}  // namespace display
