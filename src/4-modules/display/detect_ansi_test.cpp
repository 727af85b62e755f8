// SPDX-License-Identifier: MIT
// Tests of DetectAnsi: terminals that answer, do not answer, answer in pieces
// or type meanwhile, and the local run that asks nothing.
#include "display/detect_ansi.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "caller_terminal.h"
#include "test_door.h"

namespace display {
namespace {

const std::string E = "\x1b";
// Two of the PC's seconds of 989 ms.
constexpr std::int64_t kFullWait = 1978;

struct Case {
  const char* name;
  std::optional<std::string> reply;  // the terminal's answer, if any
  std::string typedBefore;           // typed before the request
  std::string typedDuring;           // typed 500 ms after it
  std::int16_t ansiBefore;
  std::int16_t ansiAfter;
  std::int64_t waited;  // milliseconds until DetectAnsi returned
};

TEST(DetectAnsi, AnswerNoAnswerAndTyping) {
  const Case cases[] = {
      {"answers within the limit", E + "[12;40R", "", "", 0, -1, 120},
      {"answer with typing right behind it", E + "[12;40R" + "abc", "", "", 0,
       -1, 120},
      {"no answer", std::nullopt, "", "", 0, 0, kFullWait},
      {"no answer, already ANSI", std::nullopt, "", "", -1, -1, kFullWait},
      {"a [ typed before the request is purged", std::nullopt, "[x", "", 0, 0,
       kFullWait},
      {"typing during the wait is dropped", std::nullopt, "", "hello", 0, 0,
       kFullWait},
      {"a lone [ still counts, at the end of the wait", std::nullopt, "",
       E + "[", 0, -1, kFullWait},
      // A number longer than any screen's makes no reply; its "[" counts.
      {"a reply with six digits waits on", E + "[123456;1R", "", "", 0, -1,
       kFullWait},
  };
  for (const Case& c : cases) {
    fakes::TestDoor t;
    tarvel::DoorState& s = t.door.state;
    s.LocalMode = 0;
    s.AnsiMode = c.ansiBefore;
    if (c.reply) t.serial.AnswerCursorRequests(*c.reply, 120);
    t.serial.Type(c.typedBefore);
    std::int64_t start = t.clock.SteadyMs();
    if (!c.typedDuring.empty()) t.serial.Type(c.typedDuring, start + 500);
    EXPECT_EQ(t.RunToEnd([&] { DetectAnsi(t.door); }), -1);
    EXPECT_EQ(s.AnsiMode, c.ansiAfter) << c.name;
    EXPECT_EQ(t.clock.SteadyMs() - start, c.waited) << c.name;
    EXPECT_EQ(t.serial.sent, E + "[6n") << c.name;
    // Nothing is left for later input.
    EXPECT_EQ(t.serial.ByteWaiting(), 0) << c.name;
  }
}

TEST(DetectAnsi, ReplyInPiecesEndsWhenItIsWhole) {
  fakes::TestDoor t;
  t.door.state.LocalMode = 0;
  std::int64_t start = t.clock.SteadyMs();
  t.serial.Type(E + "[2", start + 300);
  t.serial.Type("4;8", start + 700);
  t.serial.Type("0R", start + 900);
  EXPECT_EQ(t.RunToEnd([&] { DetectAnsi(t.door); }), -1);
  EXPECT_EQ(t.door.state.AnsiMode, -1);
  EXPECT_EQ(t.clock.SteadyMs(), start + 900);
}

// With TARVEL_CHARSET=auto, the caller's terminal is asked which character
// set it takes: the door writes the pound sign in UTF-8 where the cursor
// stood and asks for the cursor again. The terminals here show what the door
// sends on a screen of their own and answer as real ones do.
using fakes::CallerTerminal;
using serial::Charset;
const std::string kProbe = "\xc2\xa3" + E + "[6n";

struct CharsetCase {
  const char* name;
  CallerTerminal::Form form;
  int answers;  // cursor requests the terminal answers (-1: all)
  int row;      // where the terminal's cursor stands
  int column;
  int blanks;  // cells blanked after the probe; -1: no probe sent
  bool utf8;   // the door told the link UTF-8
  std::int64_t waited;
};

TEST(DetectAnsiCharset, LearntFromHowFarOneCharacterMovesTheCursor) {
  using Form = CallerTerminal::Form;
  const CharsetCase cases[] = {
      {"a UTF-8 terminal shows the probe as one character", Form::kUtf8, -1, 5,
       13, 1, true, 40},
      {"an 8-bit terminal shows its two bytes as two", Form::kEightBit, -1, 5,
       13, 2, false, 40},
      {"UTF-8, with just room before the right margin", Form::kUtf8, -1, 25, 78,
       1, true, 40},
      {"8-bit, with just room before the right margin", Form::kEightBit, -1, 25,
       78, 2, false, 40},
      // There the cursor would stop at the margin whatever was shown.
      {"no probe in the last two columns", Form::kUtf8, -1, 3, 79, -1, false,
       20},
      {"no answer to the probe: CP437 after the time limit", Form::kUtf8, 1, 5,
       13, 2, false, 20 + kFullWait},
  };
  for (const CharsetCase& c : cases) {
    fakes::TestDoor t;
    t.door.state.LocalMode = 0;
    t.serial.learnsCharset = true;
    CallerTerminal terminal(t.serial, t.clock, c.form, c.answers);
    // What the BBS left on the caller's screen, the cursor behind it.
    terminal.screen.Locate(c.row, 1);
    terminal.screen.Print("Opening door");
    terminal.screen.Locate(c.row, c.column);
    dosio::VideoMemory before = terminal.screen;
    std::string local = t.ScreenText();
    std::int64_t start = t.clock.SteadyMs();

    EXPECT_EQ(t.RunToEnd([&] { DetectAnsi(t.door); }), -1);
    EXPECT_EQ(t.door.state.AnsiMode, -1) << c.name;
    std::vector<Charset> told = {Charset::kCp437};
    if (c.utf8) told.push_back(Charset::kUtf8);
    EXPECT_EQ(t.serial.charsets, told) << c.name;
    std::string back =
        E + "[" + std::to_string(c.row) + ";" + std::to_string(c.column) + "H";
    std::string probe =
        c.blanks < 0 ? "" : kProbe + back + std::string(c.blanks, ' ') + back;
    EXPECT_EQ(t.serial.sent, E + "[6n" + probe) << c.name;
    EXPECT_EQ(t.clock.SteadyMs() - start, c.waited) << c.name;
    // The caller's screen and cursor as they were, the local screen untouched.
    EXPECT_TRUE(terminal.screen.Cells() == before.Cells()) << c.name;
    EXPECT_EQ(terminal.screen.CursorRow(), c.row) << c.name;
    EXPECT_EQ(terminal.screen.CursorColumn(), c.column) << c.name;
    EXPECT_EQ(t.ScreenText(), local) << c.name;
    EXPECT_EQ(t.serial.ByteWaiting(), 0) << c.name;
  }
}

TEST(DetectAnsiCharset, TypingDuringTheProbeIsDropped) {
  fakes::TestDoor t;
  t.door.state.LocalMode = 0;
  t.serial.learnsCharset = true;
  CallerTerminal terminal(t.serial, t.clock, CallerTerminal::Form::kUtf8, -1,
                          100);
  terminal.screen.Locate(2, 1);
  std::int64_t start = t.clock.SteadyMs();
  // Keys during the probe, the second one arriving with its answer.
  t.serial.Type("y", start + 150);
  t.serial.Type("n", start + 200);
  EXPECT_EQ(t.RunToEnd([&] { DetectAnsi(t.door); }), -1);
  EXPECT_EQ(t.serial.charsets,
            (std::vector<Charset>{Charset::kCp437, Charset::kUtf8}));
  EXPECT_EQ(t.clock.SteadyMs() - start, 200);
  EXPECT_EQ(t.serial.ByteWaiting(), 0);
}

TEST(DetectAnsiCharset, NoProbeUnlessAskedForAndAnsiFound) {
  struct Case {
    const char* name;
    bool learns;
    int answers;
    std::int16_t ansiAfter;
  } cases[] = {
      {"a fixed character set", false, -1, -1},
      {"no ANSI terminal", true, 0, 0},
  };
  for (const Case& c : cases) {
    fakes::TestDoor t;
    t.door.state.LocalMode = 0;
    t.serial.learnsCharset = c.learns;
    CallerTerminal terminal(t.serial, t.clock, CallerTerminal::Form::kUtf8,
                            c.answers);
    EXPECT_EQ(t.RunToEnd([&] { DetectAnsi(t.door); }), -1);
    EXPECT_EQ(t.door.state.AnsiMode, c.ansiAfter) << c.name;
    EXPECT_EQ(t.serial.sent, E + "[6n") << c.name;
    EXPECT_TRUE(t.serial.charsets.empty()) << c.name;
  }
}

// A caller who floods from the request on, or into the probe, with a reply
// that never ends: each wait ends at its two seconds all the same.
TEST(DetectAnsi, AFloodEndsNoWaitLate) {
  const std::string endless = E + "[" + "1234567890";
  for (bool probe : {false, true}) {
    fakes::TestDoor t;
    tarvel::DoorState& s = t.door.state;
    s.LocalMode = 0;
    t.serial.learnsCharset = probe;
    std::int64_t start = t.clock.SteadyMs();
    // The probe comes after the terminal's first answer, the flood after it.
    if (probe) t.serial.Type(E + "[5;1R", start + 100);
    t.serial.Flood(endless, start + (probe ? 150 : 0), start + 600 * 1000,
                   1000);
    EXPECT_EQ(t.RunToEnd([&] { DetectAnsi(t.door); }), -1);
    EXPECT_EQ(s.AnsiMode, -1) << probe;
    std::int64_t waited = t.clock.SteadyMs() - start;
    std::int64_t wanted = probe ? 100 + kFullWait : kFullWait;
    EXPECT_GE(waited, wanted) << probe;
    EXPECT_LT(waited, wanted + 100) << probe;
  }
}

TEST(DetectAnsi, LocalModeSendsNothing) {
  fakes::TestDoor t;
  t.door.state.LocalMode = 1;
  t.door.state.AnsiMode = 0;
  std::int64_t start = t.clock.SteadyMs();
  EXPECT_EQ(t.RunToEnd([&] { DetectAnsi(t.door); }), -1);
  EXPECT_EQ(t.door.state.AnsiMode, -1);
  EXPECT_EQ(t.serial.sent, "");
  EXPECT_EQ(t.clock.SteadyMs(), start);
}

}  // namespace
}  // namespace display
