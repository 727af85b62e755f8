// SPDX-License-Identifier: MIT
// Tests of the one-key prompts on the fake PC.
#include "session/prompts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "caller_session.h"
#include "display/status_line.h"
#include "session/start_door.h"
#include "tarvel/carrier_watch.h"
#include "test_door.h"

namespace session {
namespace {

const std::string E = "\x1b";
const std::string kWaitPlain = " Press (ENTER) to Continue ";
const std::string kAskPlain = "Press (ENTER) to Continue or (E) to Exit";
// What ClearToEndOfLine sends for row 23 to the caller.
const std::string kEraseRow23 =
    E + "[23;1f" + E + "[0;30;40m" + E + "[0m" + E + "[1;37;40m" + E + "[0K";

// A remote caller with an hour left, as start-up leaves a door.
class PromptTest : public ::testing::Test {
 protected:
  PromptTest() {
    fakes::PrepareRemoteCaller(t);
    s.CursorRow = 10;
    s.CursorColumn = 5;
  }
  // Runs a prompt, the caller answering with `key` a second later.
  void Run(void (*prompt)(tarvel::Door&), const std::string& key = "\r") {
    t.serial.Type(key, t.clock.SteadyMs() + 1000);
    EXPECT_EQ(t.RunToEnd([&] { prompt(t.door); }), -1);
  }
  // The row of the local screen that holds `text`, and its column there.
  std::pair<int, int> Find(const std::string& text) const {
    for (int row = 1; row <= 25; ++row) {
      std::size_t at = t.ScreenRow(row).find(text);
      if (at != std::string::npos) return {row, static_cast<int>(at) + 1};
    }
    return {0, 0};
  }

  fakes::TestDoor t;
  tarvel::DoorState& s = t.door.state;
};

TEST_F(PromptTest, AnsiFormsCentredOnRow23) {
  struct Case {
    void (*prompt)(tarvel::Door&);
    std::string position;
    std::string text;
  };
  const Case cases[] = {
      {WaitForEnter, E + "[23;26f", " Press ("},
      {AskContinueOrExit, E + "[23;19f", " Press ("},
  };
  for (const Case& c : cases) {
    t.serial.sent.clear();
    Run(c.prompt);
    const std::string& sent = t.serial.sent;
    std::size_t drawn = sent.find(c.position + E + "[1;31;40m" + c.text);
    ASSERT_NE(drawn, std::string::npos) << sent;
    // Row 23 erased before the prompt and again after the key.
    EXPECT_LT(sent.find(kEraseRow23), drawn);
    EXPECT_NE(sent.find(kEraseRow23, drawn), std::string::npos);
    // The key names blink in white.
    EXPECT_NE(sent.find(E + "[5;37;40mENTER", drawn), std::string::npos);
    // The prompt is gone from the local screen again.
    EXPECT_EQ(t.ScreenRow(23), std::string(80, ' '));
  }
}

TEST_F(PromptTest, AnsiPromptsPutTheCursorBack) {
  struct Case {
    void (*prompt)(tarvel::Door&);
    std::int16_t row, column;  // before
    std::int16_t afterRow, afterColumn;
  };
  const Case cases[] = {
      {WaitForEnter, 10, 5, 10, 5},
      {WaitForEnter, 23, 40, 23, 1},
      // The erasing of row 23 before the drawing moved the kit's cursor.
      {AskContinueOrExit, 10, 5, 23, 1},
      {AskContinueOrExit, 23, 40, 23, 1},
  };
  for (const Case& c : cases) {
    s.CursorRow = c.row;
    s.CursorColumn = c.column;
    Run(c.prompt);
    EXPECT_EQ(s.CursorRow, c.afterRow) << c.row;
    EXPECT_EQ(s.CursorColumn, c.afterColumn) << c.row;
  }
}

TEST_F(PromptTest, AskOnRow23DoesNotEraseFirst) {
  s.CursorRow = 23;
  Run(AskContinueOrExit);
  // Line ends first, then the prompt; row 23 is erased only after the key.
  const std::string& sent = t.serial.sent;
  EXPECT_EQ(sent.find("\r\n"), 0u) << sent;
  EXPECT_GT(sent.find(kEraseRow23), sent.find(E + "[23;19f"));
  EXPECT_EQ(sent.find(kEraseRow23), sent.rfind(kEraseRow23));
}

TEST_F(PromptTest, PlainFormsAreIndented) {
  s.AnsiMode = 0;
  s.CursorRow = 5;
  s.CursorColumn = 1;
  Run(WaitForEnter);
  EXPECT_EQ(t.serial.sent, "\r\n" + std::string(27, ' ') + kWaitPlain);
  EXPECT_EQ(Find("Press (ENTER) to Continue "), std::make_pair(6, 29));
  // The cursor stays after the prompt on its line.
  EXPECT_EQ(s.CursorRow, 6);
  EXPECT_EQ(s.CursorColumn, 55);

  t.serial.sent.clear();
  s.CursorRow = 5;
  s.CursorColumn = 1;
  Run(AskContinueOrExit);
  // Row 23 erased, and no line end in front: the erase put the kit's
  // cursor on row 23. The prompt ends with its own line end.
  EXPECT_EQ(t.serial.sent, E + "[1;37;40m" + E + "[0K" + std::string(20, ' ') +
                               kAskPlain + "\r\n\r\n");
  EXPECT_EQ(Find(kAskPlain).second, 21);
  EXPECT_EQ(s.CursorColumn, 1);
}

TEST_F(PromptTest, TheKeyIsLeftInInputText) {
  struct Case {
    std::string key;
    std::string answer;
  };
  for (const Case& c : {Case{"\r", ""}, Case{"e", "e"}, Case{"x", "x"}}) {
    for (auto prompt : {WaitForEnter, AskContinueOrExit}) {
      Run(prompt, c.key);
      EXPECT_EQ(s.InputText, c.answer);
      EXPECT_EQ(s.NoInputLineEnd, 0);
    }
  }
}

// A terminal's cursor report at a prompt is no key, however it comes: late,
// byte by byte over more than the ANSI detection's two seconds, or twice.
// The key after it ends the prompt.
TEST_F(PromptTest, CursorReportsAreNoKeys) {
  struct Piece {
    std::int64_t atMs;
    std::string bytes;
  };
  struct Case {
    const char* name;
    std::vector<Piece> caller;
    std::string answer;
    std::int64_t endsAtMs;
  };
  const Case cases[] = {
      {"a late report", {{3000, "\x1b[12;40R"}, {5000, "\r"}}, "", 5000},
      {"a report byte by byte",
       {{500, "\x1b"},
        {1000, "["},
        {1500, "2"},
        {2000, "4"},
        {2500, ";"},
        {3000, "8"},
        {3500, "0"},
        {4000, "R"},
        {4500, "x"}},
       "x",
       4500},
      {"two reports", {{100, "\x1b[1;1R\x1b[1;3R"}, {2000, "e"}}, "e", 2000},
      {"an arrow key is no report", {{1000, "\x1b[A"}}, "[", 1000},
  };
  for (void (*prompt)(tarvel::Door&) : {WaitForEnter, AskContinueOrExit}) {
    for (const Case& c : cases) {
      tarvel::SerialPurgeInput(t.door);
      std::int64_t start = t.clock.SteadyMs();
      for (const Piece& piece : c.caller)
        t.serial.Type(piece.bytes, start + piece.atMs);
      EXPECT_EQ(t.RunToEnd([&] { prompt(t.door); }), -1) << c.name;
      EXPECT_EQ(s.InputText, c.answer) << c.name;
      std::int64_t ended = t.clock.SteadyMs() - start;
      EXPECT_GE(ended, c.endsAtMs) << c.name;
      EXPECT_LT(ended, c.endsAtMs + 1000) << c.name;
    }
  }
}

}  // namespace
}  // namespace session
