// Tests of DetectAnsi: terminals that answer, do not answer, answer in pieces
// or type meanwhile, and the local run that asks nothing.
#include "display/detect_ansi.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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
