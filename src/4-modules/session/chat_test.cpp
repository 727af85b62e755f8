// SPDX-License-Identifier: MIT
// Tests of the sysop chat.
#include "session/chat.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "caller_session.h"
#include "display/send_text.h"
#include "dosio/clock.h"
#include "dosio/console.h"
#include "session/input.h"
#include "test_door.h"

namespace session {
namespace {

using fakes::ClockMs;

const std::string kF10 = dosio::ExtendedKey(dosio::scan::kF10);
// A key with no sysop meaning: it only shows the sysop is there.
const std::string kF2 = dosio::ExtendedKey(0x3C);

// A typed character as it is echoed to the caller: light green, alone.
std::string Echo(char c) {
  return "\x1b[1;32;40m" + std::string(1, c) + "\x1b[0m";
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + 1))
    ++count;
  return count;
}

// A caller answering "Name: " on a screen with a line of text above it.
// Answers the input's result; the door must not end meanwhile.
std::string AskName(fakes::TestDoor& t) {
  display::SendText(t.door, "Welcome to the door", {.foreground = 14});
  std::string result;
  int code = t.RunToEnd([&] {
    GetInput(t.door, {.prompt = "Name: ", .promptRow = 5, .promptColumn = 1});
  });
  EXPECT_EQ(code, -1) << "the door ended during the input";
  return t.door.state.InputText;
}

// The caller types "ab", then "c" and Enter a few seconds later. With
// `chat`, the sysop opens a chat in between: the caller types a line, the
// caller's Esc, the sysop types a line with a second F10 in it, the sysop's
// Esc ends the chat, and the caller's Enter answers its prompt.
void ScriptSession(fakes::TestDoor& t, bool chat) {
  std::int64_t start = t.clock.SteadyMs();
  t.serial.Type("ab", start + 1000);
  if (chat) {
    t.console.Key(kF10, start + 2000);
    t.serial.Type("hello\r", start + 3000);
    t.serial.Type("\x1b", start + 4000);
    t.console.Type("hi", start + 5000);
    t.console.Key(kF10, start + 5000);
    t.console.Key("\r", start + 5000);
    t.console.Key("\x1b", start + 6000);
    t.serial.Type("\r", start + 7000);
  }
  t.serial.Type("c\r", start + 8000);
}

TEST(SysopChat, BothSidesTypeAndTheInputGoesOnAsItWas) {
  fakes::TestDoor reference;
  fakes::PrepareRemoteCaller(reference);
  ScriptSession(reference, false);
  ASSERT_EQ(AskName(reference), "abc");

  fakes::TestDoor t;
  fakes::PrepareRemoteCaller(t);
  ScriptSession(t, true);
  std::int64_t start = t.clock.SteadyMs();
  std::int64_t endedAtMs = -1;
  t.serial.onSend = [&](std::string_view bytes) {
    if (bytes.find("Sysop CHAT ended at") != std::string_view::npos)
      endedAtMs = t.clock.SteadyMs();
  };
  EXPECT_EQ(AskName(t), "abc");

  const std::string& sent = t.serial.sent;
  std::size_t active = sent.find("Sysop CHAT active at 10:00");
  std::size_t hello = sent.find(Echo('o'));
  std::size_t hi = sent.find(Echo('i'));
  std::size_t ended = sent.find("Sysop CHAT ended at 10:00");
  ASSERT_NE(active, std::string::npos) << sent;
  ASSERT_NE(ended, std::string::npos) << sent;
  // The caller's typing and the sysop's, after the caller's Esc, are both
  // part of the chat; only the sysop's Esc ended it.
  EXPECT_LT(active, hello);
  EXPECT_LT(hello, hi);
  EXPECT_LT(hi, ended);
  EXPECT_GE(endedAtMs, start + 6000);
  EXPECT_LT(endedAtMs, start + 7000);
  // The second F10 opened nothing: one chat, one clear for it and one for
  // the screen sent again afterwards.
  EXPECT_EQ(Count(sent, "Sysop CHAT active"), 1u);
  EXPECT_EQ(Count(sent, "\x1b[2J"), 2u);
  EXPECT_EQ(t.door.state.ChatActive, 0);
  EXPECT_EQ(t.door.state.TimeAdjustMinutes, 0);

  // Both screens look as they would have without the chat, "c" typed
  // after "ab" in its place.
  EXPECT_EQ(t.door.state.CursorRow, reference.door.state.CursorRow);
  EXPECT_EQ(t.door.state.CursorColumn, reference.door.state.CursorColumn);
  dosio::VideoMemory caller = fakes::CallerScreen(t.serial);
  dosio::VideoMemory referenceCaller = fakes::CallerScreen(reference.serial);
  EXPECT_TRUE(fakes::SameDoorRows(caller, referenceCaller))
      << fakes::DoorRows(caller);
  EXPECT_TRUE(fakes::SameDoorRows(t.video, reference.video))
      << fakes::DoorRows(t.video);
  EXPECT_EQ(fakes::DoorRows(caller).substr(4 * 81, 9), "Name: abc");
}

// The chat's minutes, by the clock's minute of day, go back to the caller.
TEST(SysopChat, MinutesGivenBackAcrossMidnight) {
  struct Case {
    dosio::ClockReading start;
    std::int64_t escAtMs;
    int minutes;
  };
  const Case cases[] = {
      {{1993, 12, 24, 10, 15, 50, 0}, ClockMs(10, 17, 5), 2},
      {{1993, 12, 24, 10, 15, 5, 0}, ClockMs(10, 15, 55), 0},
      {{1993, 12, 24, 23, 58, 0, 0}, ClockMs(0, 3, 0, 1), 5},
  };
  for (const Case& c : cases) {
    fakes::TestDoor t(c.start);
    fakes::PrepareRemoteCaller(t);
    std::int64_t now = t.clock.SteadyMs();
    t.console.Key(kF10, now);
    // The sysop keeps the keyboard time-out away while the chat lasts.
    for (std::int64_t at = now + 30000; at < c.escAtMs; at += 30000)
      t.console.Key(kF2, at);
    t.console.Key("\x1b", c.escAtMs);
    t.serial.Type("\r", c.escAtMs + 1000);  // the chat's closing prompt
    t.serial.Type("\r", c.escAtMs + 2000);  // the interrupted input
    int code = t.RunToEnd([&] { GetInput(t.door, {}); });
    ASSERT_EQ(code, -1) << c.minutes;
    EXPECT_EQ(t.door.state.TimeAdjustMinutes, -c.minutes) << c.minutes;
  }
}

// With the local display off the sysop still sees the chat; afterwards the
// local screen is cleared and the display is off again.
TEST(SysopChat, LocalDisplayOnForTheChatOnly) {
  fakes::TestDoor t;
  fakes::PrepareRemoteCaller(t);
  tarvel::DoorState& s = t.door.state;
  s.LocalDisplay = 0;  // as F9 leaves it
  t.video.SetWindow(1, 25);
  t.video.SetColour(7, 0);
  t.video.ClearWindow();
  ScriptSession(t, true);
  std::string duringChat;
  t.serial.onSend = [&](std::string_view bytes) {
    if (bytes.find("Sysop CHAT ended at") != std::string_view::npos)
      duringChat = t.ScreenText();
  };
  EXPECT_EQ(AskName(t), "abc");

  EXPECT_NE(duringChat.find("Sysop CHAT active at 10:00"), std::string::npos)
      << duringChat;
  EXPECT_NE(duringChat.find("hello"), std::string::npos) << duringChat;
  EXPECT_NE(duringChat.find("Sysop CHAT ended at 10:00"), std::string::npos)
      << duringChat;
  EXPECT_EQ(s.LocalDisplay, 0);
  EXPECT_EQ(t.video.WindowTop(), 1);
  EXPECT_EQ(t.video.WindowBottom(), 25);
  std::string blank;
  for (int row = 1; row <= 25; ++row) blank += std::string(80, ' ') + "\n";
  EXPECT_EQ(t.ScreenText(), blank);
  for (const dosio::Cell& cell : t.video.Cells()) ASSERT_EQ(cell.attribute, 7);
}

}  // namespace
}  // namespace session
