// SPDX-License-Identifier: MIT
// Tests of GetInput and the sysop keys.
#include "session/input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "caller_session.h"
#include "display/detect_ansi.h"
#include "display/status_line.h"
#include "dosio/console.h"
#include "dropfiles/readers.h"
#include "format_samples.h"
#include "registry/drop_files.h"
#include "session/start_door.h"
#include "test_door.h"

namespace session {
namespace {

const std::string E = "\x1b";

// Milliseconds of the virtual clock at a time of the first day.
constexpr std::int64_t At(int hour, int minute, int second, int ms = 0) {
  return ((hour * 60LL + minute) * 60 + second) * 1000 + ms;
}

std::string Key(char scanCode) { return dosio::ExtendedKey(scanCode); }

class InputTest : public ::testing::Test {
 protected:
  InputTest() { fakes::PrepareRemoteCaller(t); }

  // Runs one GetInput call that must return; answers InputText.
  std::string Input(const InputOptions& options = {}) {
    EXPECT_EQ(t.RunToEnd([&] { GetInput(t.door, options); }), -1)
        << "the door ended inside GetInput";
    return s.InputText;
  }

  fakes::TestDoor t;
  tarvel::DoorState& s = t.door.state;
};

TEST_F(InputTest, OneKeyWithoutEcho) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, bool>> keys;  // bool: from the sysop
    std::string result;
  };
  const Case cases[] = {
      {"caller's key", {{"x", false}}, "x"},
      {"sysop's key", {{"y", true}}, "y"},
      {"caller's Enter", {{"\r", false}}, ""},
      {"sysop's Enter", {{"\r", true}}, ""},
      {"Esc, arrow and F1 do not end it",
       {{E, true},
        {Key(dosio::scan::kRight), true},
        {Key(0x3B), true},
        {"q", false}},
       "q"},
  };
  for (const Case& c : cases) {
    fakes::TestDoor fresh;
    fakes::PrepareRemoteCaller(fresh);
    fresh.door.state.AnsiMode = 0;  // the empty prompt sends nothing
    std::int64_t when = fresh.clock.SteadyMs() + 500;
    for (const auto& [key, local] : c.keys) {
      if (local)
        fresh.console.Key(key, when);
      else
        fresh.serial.Type(key, when);
      when += 1000;
    }
    std::int16_t level = fresh.door.state.SecurityLevel;
    EXPECT_EQ(fresh.RunToEnd([&] {
      GetInput(fresh.door, {.maxLength = 1, .returnWhenFull = 1, .echo = 0});
    }),
              -1);
    EXPECT_EQ(fresh.door.state.InputText, c.result) << c.name;
    // Nothing echoed: only the closing line end reached the caller.
    EXPECT_EQ(fresh.serial.sent, "\r\n") << c.name;
    // The arrow still acted as a sysop key.
    if (c.keys.size() > 1) {
      EXPECT_EQ(fresh.door.state.SecurityLevel, level + 1);
    }
  }
}

TEST_F(InputTest, LengthLimitRingsTheCallersBell) {
  s.AnsiMode = 0;
  t.serial.Type("abcdef");
  t.serial.Type("\b", At(10, 0, 2));
  t.serial.Type("g\r", At(10, 0, 3));
  EXPECT_EQ(Input({.maxLength = 5, .returnWhenFull = 0}), "abcdg");
  // The sixth letter gave one bell and no echo; backspace made room again.
  EXPECT_EQ(t.serial.sent, "abcde\a\b \bg\r\n");
  EXPECT_EQ(t.video.Bells(), 0);
}

TEST_F(InputTest, OnlyCodes32To127AreTaken) {
  s.AnsiMode = 0;
  // 200 is a CP437 glyph and refused; LF, TAB and Esc are controls.
  t.serial.Type(
      "\xC8\x7F\n\t\x1b"
      "a\r");
  EXPECT_EQ(Input(),
            "\x7F"
            "a");
  EXPECT_EQ(t.serial.sent,
            "\x7F"
            "a\r\n");
}

TEST_F(InputTest, BytesThatCameTogetherAreTakenWithoutWaiting) {
  t.serial.Type("hello\r");
  EXPECT_EQ(Input(), "hello");
  EXPECT_EQ(t.clock.SteadyMs(), At(10, 0, 0));
  EXPECT_EQ(t.console.presents, 0);
}

TEST_F(InputTest, IdleCallSleepsUntilEachNextSecond) {
  EXPECT_EQ(Input({.timeoutSeconds = 10}), "-1");
  // One wait per second of the time-out and the one in which it passed.
  EXPECT_EQ(t.console.presents, 11);
}

TEST_F(InputTest, OwnTimeOutGivesMinusOneAfterTheEleventhSecond) {
  struct Case {
    dosio::ClockReading start;
    std::int32_t timeout;
    std::int64_t endsAt;
  };
  const Case cases[] = {
      {{1993, 12, 24, 10, 0, 0, 0}, 10, At(10, 0, 11)},
      {{1993, 12, 24, 10, 0, 0, 0}, -10, At(10, 0, 11)},
      // Across midnight: the clock starts again at 0.
      {{1993, 12, 24, 23, 59, 55, 0}, 10, At(24, 0, 6)},
  };
  for (const Case& c : cases) {
    fakes::TestDoor fresh(c.start);
    fakes::PrepareRemoteCaller(fresh);
    fresh.door.state.AnsiMode = 0;  // the empty prompt sends nothing
    EXPECT_EQ(fresh.RunToEnd(
                  [&] { GetInput(fresh.door, {.timeoutSeconds = c.timeout}); }),
              -1);
    EXPECT_EQ(fresh.door.state.InputText, "-1") << c.timeout;
    EXPECT_EQ(fresh.clock.SteadyMs(), c.endsAt) << c.timeout;
    // No finishing steps: no line end.
    EXPECT_EQ(fresh.serial.sent, "") << c.timeout;
  }
}

TEST_F(InputTest, EnterAndNoInputLineEnd) {
  for (std::int16_t flag : {0, 1}) {
    fakes::TestDoor fresh;
    fakes::PrepareRemoteCaller(fresh);
    fresh.door.state.AnsiMode = 0;
    fresh.door.state.NoInputLineEnd = flag;
    fresh.serial.Type("\r");
    EXPECT_EQ(fresh.RunToEnd([&] { GetInput(fresh.door, {}); }), -1);
    EXPECT_EQ(fresh.door.state.InputText, "");
    EXPECT_EQ(fresh.serial.sent, flag == 1 ? "" : "\r\n");
    EXPECT_EQ(fresh.door.state.NoInputLineEnd, 0);
  }
}

TEST_F(InputTest, LocalKeyAndCallersByteInTheSamePass) {
  // Both arrive at the same moment, while the door sleeps, so one pass
  // finds both.
  std::int64_t together = At(10, 0, 1, 500);
  t.console.Key("k", together);
  t.serial.Type("c", together);
  t.serial.Type("\r", At(10, 0, 3));
  EXPECT_EQ(Input(), "k");

  fakes::TestDoor other;
  fakes::PrepareRemoteCaller(other);
  other.console.Key(Key(dosio::scan::kUp), together);
  other.serial.Type("c", together);
  other.serial.Type("\r", At(10, 0, 3));
  EXPECT_EQ(other.RunToEnd([&] { GetInput(other.door, {}); }), -1);
  EXPECT_EQ(other.door.state.InputText, "c");
  EXPECT_EQ(other.door.state.TimeAdjustMinutes, -5);
}

// 70 letters, a blank and eight more from column 1: the eighth letter is
// written in column 79, the kit's column becomes 80 and the line breaks
// after the blank.
const std::string kSeventy(70, 'a');
const std::string kEight(8, 'b');

TEST_F(InputTest, WordWrapAtColumn80) {
  t.serial.Type(kSeventy + " " + kEight);
  t.serial.Type("\r", At(10, 0, 2));
  EXPECT_EQ(Input(), kSeventy + " " + kEight);
  const std::string green = E + "[1;32;40m";
  // Columns 72 to 79 blanked, then the line end.
  EXPECT_NE(t.serial.sent.find(E + "[1;72f" + green + "        " + E + "[0m" +
                               "\r\n"),
            std::string::npos);
  // The eight letters again from column 1 of the next row.
  EXPECT_NE(t.serial.sent.find(E + "[2;1f" + green + kEight + E + "[0m"),
            std::string::npos);
  EXPECT_EQ(t.ScreenRow(1), kSeventy + std::string(10, ' '));
  EXPECT_EQ(t.ScreenRow(2), kEight + std::string(72, ' '));
  EXPECT_EQ(s.CursorRow, 3);
  EXPECT_EQ(s.CursorColumn, 1);
}

TEST_F(InputTest, BackspaceAcrossAContinuationLine) {
  t.serial.Type(kSeventy + " " + kEight);
  // Eight backspaces empty the continuation line and, with the last one,
  // take the line above back with the cursor after its closing blank; the
  // ninth erases the blank.
  for (int i = 0; i < 9; ++i) t.serial.Type("\b", At(10, 0, 1 + i));
  t.serial.Type("z\r", At(10, 0, 20));
  EXPECT_EQ(t.RunToEnd([&] { GetInput(t.door, {}); }), -1);
  EXPECT_EQ(s.InputText, kSeventy + "z");
  // Nine characters erased at the caller's end.
  std::size_t erased = 0;
  for (std::size_t at = 0;
       (at = t.serial.sent.find("\b \b", at)) != std::string::npos; at += 3)
    ++erased;
  EXPECT_EQ(erased, 9u);
  // The line above came back with the cursor placed after the blank, then
  // the blank was erased and the z written in its column.
  EXPECT_NE(t.serial.sent.find(E + "[1;72f" + E + "[1;37;40m" + E + "[0m"),
            std::string::npos);
  EXPECT_EQ(t.ScreenRow(1), kSeventy + "z" + std::string(9, ' '));
  EXPECT_EQ(t.ScreenRow(2), std::string(80, ' '));
}

TEST_F(InputTest, BackspaceOnAnEmptyContinuationLineOnlyGoesBack) {
  // 78 letters and a blank in column 79: the wrap leaves nothing to carry.
  const std::string line = std::string(78, 'a') + " ";
  t.serial.Type(line);
  t.serial.Type("\b", At(10, 0, 1));
  t.serial.Type("z", At(10, 0, 2));
  t.serial.Type("\r", At(10, 0, 3));
  EXPECT_EQ(Input(), line + "z");
  // Nothing was erased: the backspace only took the line back, with the
  // cursor after the blank in column 80.
  EXPECT_EQ(t.serial.sent.find("\b \b"), std::string::npos);
  EXPECT_NE(t.serial.sent.find(E + "[1;80f" + E + "[1;37;40m" + E + "[0m"),
            std::string::npos);
  // The z typed in column 80 wrapped to the next line and left nothing
  // behind in column 80.
  EXPECT_EQ(t.ScreenRow(1), line + " ");
  EXPECT_EQ(t.ScreenRow(2), "z" + std::string(79, ' '));
}

TEST_F(InputTest, TypingStartsAfterThePrompt) {
  // 60 letters from column 7, a blank in 67 and twelve letters to 79.
  const std::string sixty(60, 'a'), twelve(12, 'b');
  t.serial.Type(sixty + " " + twelve);
  for (int i = 0; i < 13; ++i) t.serial.Type("\b", At(10, 0, 1 + i));
  t.serial.Type("z\r", At(10, 0, 20));
  EXPECT_EQ(Input({.prompt = "Name: ", .promptRow = 5, .promptColumn = 1}),
            sixty + "z");
  // Back on the prompt's row, the cursor came after the blank in column 68
  // and the z took the blank's place.
  EXPECT_NE(t.serial.sent.find(E + "[5;68f" + E + "[1;37;40m" + E + "[0m"),
            std::string::npos);
  EXPECT_EQ(t.ScreenRow(5), "Name: " + sixty + "z" + std::string(13, ' '));
}

TEST_F(InputTest, MoreThanTwentyWrapsKeepEveryLine) {
  s.AnsiMode = 0;
  std::string typed;
  for (int i = 0; i < 30 * 16; ++i) typed += "wxyz ";
  t.serial.Type(typed);
  t.serial.Type("\r", At(10, 0, 1));
  EXPECT_EQ(Input(), typed);

  // And every wrapped line can be backspaced into again.
  fakes::TestDoor back;
  fakes::PrepareRemoteCaller(back);
  back.door.state.AnsiMode = 0;
  back.serial.Type(typed);
  back.serial.Type(std::string(typed.size(), '\b'), At(10, 0, 1));
  back.serial.Type("ok\r", At(10, 0, 2));
  EXPECT_EQ(back.RunToEnd([&] { GetInput(back.door, {}); }), -1);
  EXPECT_EQ(back.door.state.InputText, "ok");
}

TEST_F(InputTest, ArrowsAdjustTimeAndLevelOnTheStatusLine) {
  for (int i = 0; i < 3; ++i)
    t.console.Key(Key(dosio::scan::kUp), At(10, 0, 1 + i));
  t.console.Key(Key(dosio::scan::kDown), At(10, 0, 5));
  t.console.Key(Key(dosio::scan::kLeft), At(10, 0, 6));
  t.console.Key(Key(dosio::scan::kLeft), At(10, 0, 7));
  t.console.Key(Key(dosio::scan::kRight), At(10, 0, 8));
  std::string afterUps;
  t.serial.Type("\r", At(10, 0, 9));
  // A look at the status line between the Up arrows and the Down arrow, in
  // the first wait after the third Up arrow.
  t.clock.AddWakeSource([&]() -> std::optional<std::int64_t> {
    if (t.clock.SteadyMs() >= At(10, 0, 4) && afterUps.empty())
      afterUps = t.ScreenRow(25);
    return std::nullopt;
  });
  Input();
  EXPECT_EQ(s.TimeAdjustMinutes, -10);
  EXPECT_EQ(s.SecurityLevel, 9);
  EXPECT_EQ(afterUps.substr(70, 3), " 75");  // 60 + 15 minutes
  EXPECT_EQ(t.ScreenRow(25).substr(70, 3), " 70");
  EXPECT_EQ(t.ScreenRow(25).substr(14, 9), "Sec(0)=9 ");
}

TEST_F(InputTest, AltXAndAltNOnlyForThePcboardFormats) {
  struct Case {
    std::int16_t kind;
    std::vector<char> keys;
    const char* flag;
  };
  std::vector<Case> cases = {
      {dropfiles::kPcboardSys, {dosio::scan::kAltX, dosio::scan::kAltX}, " "},
      {dropfiles::kUsersSys, {dosio::scan::kAltX, dosio::scan::kAltN}, "N"},
      {dropfiles::kDoorSys, {dosio::scan::kAltN}, " "},
  };
  // Every format of the registry: the mark only where the format has it.
  for (const fakes::FormatSample* sample : fakes::RegistrySamples())
    cases.push_back(
        {sample->kind, {dosio::scan::kAltX}, sample->nextCallMark ? "X" : " "});
  for (const Case& c : cases) {
    fakes::TestDoor fresh;
    fakes::PrepareRemoteCaller(fresh);
    fresh.door.state.DropFileKind = c.kind;
    fresh.door.state.SysopNextFlag = " ";  // no mark, as PCBOARD.SYS has it
    // A mark on the status row shows whether the line was drawn again.
    fresh.video.Poke(24, 60, '#', 0x70);
    std::int64_t when = At(10, 0, 1);
    for (char scan : c.keys) fresh.console.Key(Key(scan), when += 1000);
    fresh.serial.Type("\r", when + 1000);
    EXPECT_EQ(fresh.RunToEnd([&] { GetInput(fresh.door, {}); }), -1);
    EXPECT_EQ(fresh.door.state.SysopNextFlag, c.flag) << c.kind;
    EXPECT_NE(fresh.video.At(24, 60).character, '#') << c.kind;
    if (c.kind == dropfiles::kPcboardSys) {
      EXPECT_EQ(fresh.video.At(24, 74).character, c.flag[0]);
    }
  }
}

// The help page shows each flag as its key's text: "F3=Print[Y]".
TEST_F(InputTest, F3F4AndF7ToggleTheirMarksOnTheHelpPage) {
  struct Case {
    char scan;
    std::int16_t tarvel::DoorState::*flag;
    const char* key;
  };
  const Case cases[] = {
      {dosio::scan::kF3, &tarvel::DoorState::PrinterOn, "F3=Print"},
      {dosio::scan::kF4, &tarvel::DoorState::PageBell, "F4=Page"},
      {dosio::scan::kF7, &tarvel::DoorState::CallerAlarm, "F7=Alarm"}};
  for (const Case& c : cases) {
    fakes::TestDoor fresh;
    fakes::PrepareRemoteCaller(fresh);
    tarvel::DoorState& state = fresh.door.state;
    state.*c.flag = 0;
    for (const char* mark : {"Y", "N"}) {
      fresh.console.Key(Key(c.scan), fresh.clock.SteadyMs() + 200);
      fresh.serial.Type("\r", fresh.clock.SteadyMs() + 400);
      EXPECT_EQ(fresh.RunToEnd([&] { GetInput(fresh.door, {}); }), -1);
      EXPECT_EQ(state.*c.flag, mark[0] == 'Y' ? -1 : 0);
      EXPECT_EQ(state.HelpPageShown, 1);
      std::string shown = std::string(c.key) + "[" + mark + "]";
      EXPECT_NE(fresh.ScreenRow(25).find(shown), std::string::npos)
          << shown << " in \"" << fresh.ScreenRow(25) << '"';
    }
  }
}

// Home shows the help page; its last row is the sysop's function keys with
// each flag's mark between brackets, byte for byte, in light grey.
TEST_F(InputTest, HomeShowsTheFunctionKeysWithTheirFlags) {
  struct Case {
    std::int16_t tarvel::DoorState::*flag;  // set to -1, the others 0
    std::string row25;
  };
  const Case cases[] = {
      {nullptr,
       "  F3=Print[N]  F4=Page[N]  F5=Shell  F7=Alarm[N]  F8=Dump  "
       "F9=Display  F10=Chat "},
      {&tarvel::DoorState::PrinterOn,
       "  F3=Print[Y]  F4=Page[N]  F5=Shell  F7=Alarm[N]  F8=Dump  "
       "F9=Display  F10=Chat "},
      {&tarvel::DoorState::PageBell,
       "  F3=Print[N]  F4=Page[Y]  F5=Shell  F7=Alarm[N]  F8=Dump  "
       "F9=Display  F10=Chat "},
      {&tarvel::DoorState::CallerAlarm,
       "  F3=Print[N]  F4=Page[N]  F5=Shell  F7=Alarm[Y]  F8=Dump  "
       "F9=Display  F10=Chat "},
  };
  for (const Case& c : cases) {
    fakes::TestDoor fresh;
    fakes::PrepareRemoteCaller(fresh);
    tarvel::DoorState& state = fresh.door.state;
    state.PrinterOn = state.PageBell = state.CallerAlarm = 0;
    if (c.flag != nullptr) state.*c.flag = -1;
    fresh.console.Key(Key(dosio::scan::kHome), fresh.clock.SteadyMs() + 200);
    fresh.serial.Type("\r", fresh.clock.SteadyMs() + 400);
    EXPECT_EQ(fresh.RunToEnd([&] { GetInput(fresh.door, {}); }), -1);
    EXPECT_EQ(state.HelpPageShown, 1);
    EXPECT_EQ(fresh.ScreenRow(25), c.row25);
    for (int column = 1; column <= 80; ++column)
      EXPECT_EQ(fresh.video.At(25, column).attribute, 0x70) << column;
  }
}

TEST_F(InputTest, EscEndsTheInputOnlyInAChat) {
  t.console.Key(E, At(10, 0, 1));
  t.serial.Type("x\r", At(10, 0, 2));
  EXPECT_EQ(Input(), "x");

  fakes::TestDoor chat;
  fakes::PrepareRemoteCaller(chat);
  chat.door.state.ChatActive = 1;
  // The caller's Esc is only a control character; the sysop's ends the line.
  chat.serial.Type(E + "hi", At(10, 0, 1));
  chat.console.Key(E, At(10, 0, 2));
  EXPECT_EQ(chat.RunToEnd([&] { GetInput(chat.door, {}); }), -1);
  EXPECT_EQ(chat.door.state.InputText, E);
  EXPECT_EQ(chat.clock.SteadyMs(), At(10, 0, 2));
  // No line end after the Esc.
  EXPECT_EQ(chat.serial.sent.substr(chat.serial.sent.size() - 4), E + "[0m");
}

TEST_F(InputTest, F8PutsTheCallerOffWithTheFarewell) {
  t.console.Key(Key(dosio::scan::kF8), At(10, 0, 1));
  EXPECT_EQ(t.RunToEnd([&] { GetInput(t.door, {}); }), 0);
  EXPECT_NE(t.serial.sent.find("Thank you for using"), std::string::npos);
  EXPECT_EQ(t.serial.closes, 1);
}

TEST_F(InputTest, F9TurnsTheLocalDisplayOffAndOn) {
  t.video.Poke(5, 5, '#', 7);
  t.console.Key(Key(dosio::scan::kF9), At(10, 0, 1));
  t.serial.Type("q", At(10, 0, 2));
  t.serial.Type("\r", At(10, 0, 3));
  EXPECT_EQ(Input(), "q");
  EXPECT_EQ(s.LocalDisplay, 0);
  EXPECT_FALSE(t.video.CursorVisible());
  // Cleared, and the caller's q was not drawn locally; the caller saw it.
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(t.ScreenRow(row), std::string(80, ' ')) << row;
  EXPECT_NE(t.serial.sent.find("q"), std::string::npos);

  t.console.Key(Key(dosio::scan::kF9), At(10, 0, 4));
  t.serial.Type("\r", At(10, 0, 5));
  Input();
  EXPECT_EQ(s.LocalDisplay, -1);
  EXPECT_TRUE(t.video.CursorVisible());
  EXPECT_EQ(t.video.WindowBottom(), 23);
  EXPECT_NE(t.ScreenRow(24).find("TEST CALLER"), std::string::npos);
}

TEST_F(InputTest, CarrierLossEndsTheDoor) {
  t.serial.HangUp(At(10, 0, 3));
  EXPECT_EQ(t.RunToEnd([&] { GetInput(t.door, {}); }), 0);
  EXPECT_EQ(t.clock.SteadyMs(), At(10, 0, 3));
  EXPECT_NE(t.ScreenRow(10).find("Carrier lost ... Loading Demo BBS"),
            std::string::npos);
  EXPECT_EQ(t.serial.closes, 1);
}

TEST_F(InputTest, KeyboardTimeOutAtThe121stIdleSecond) {
  // A line feed from the caller is no activity: it is not taken.
  t.serial.Type("\n", At(10, 1, 0));
  std::int64_t messageAt = -1;
  t.serial.onSend = [&](std::string_view bytes) {
    if (bytes.find("Keyboard timeout after 2.0 minutes . . .") !=
        std::string_view::npos)
      messageAt = t.clock.SteadyMs();
  };
  EXPECT_EQ(t.RunToEnd([&] { GetInput(t.door, {}); }), 0);
  EXPECT_EQ(messageAt, At(10, 2, 1));
  // The message's three seconds, then the farewell of the door's end.
  EXPECT_GE(t.clock.SteadyMs(), At(10, 2, 1) + 3 * 989);
  EXPECT_NE(t.serial.sent.find("Thank you for using"), std::string::npos);
}

// A caller who floods with bytes that are no keys (a control character)
// outwaits none of the input's deadlines: the call's own time limit, the
// keyboard time-out and the carrier watch each end it on time.
TEST(InputFlood, EveryDeadlineHoldsUnderAFlood) {
  struct Case {
    const char* name;
    std::int32_t timeoutSeconds;
    std::optional<std::int64_t> hangUpAt;
    int exitCode;         // -1: the call returned
    std::int64_t endsAt;  // the moment it ended or returned, at the latest
  } cases[] = {
      {"the call's own time limit", 5, std::nullopt, -1, At(10, 0, 7)},
      {"the keyboard time-out", 0, std::nullopt, 0, At(10, 2, 6)},
      {"the carrier watch", 0, At(10, 0, 3), 0, At(10, 0, 3, 100)},
  };
  for (const Case& c : cases) {
    fakes::TestDoor t;
    fakes::PrepareRemoteCaller(t);
    t.serial.Flood("\x01", At(10, 0, 0), At(11, 0, 0), 10);
    if (c.hangUpAt) t.serial.HangUp(*c.hangUpAt);
    int ended = t.RunToEnd(
        [&] { GetInput(t.door, {.timeoutSeconds = c.timeoutSeconds}); });
    EXPECT_EQ(ended, c.exitCode) << c.name;
    EXPECT_LE(t.clock.SteadyMs(), c.endsAt) << c.name;
    if (c.exitCode == -1) {
      EXPECT_EQ(t.door.state.InputText, "-1") << c.name;
    }
  }
}

TEST_F(InputTest, TimeUpWithOneMinuteLeft) {
  s.TimeLeftMinutes = 10;
  display::ShowStatusLine(t.door);
  // The sysop's F1 every minute keeps the keyboard time-out away.
  for (int minute = 0; minute < 12; ++minute)
    t.console.Key(Key(0x3B), At(10, minute, 45));
  std::int64_t messageAt = -1;
  t.serial.onSend = [&](std::string_view bytes) {
    if (bytes.find("Sorry, but your time has expired!") !=
        std::string_view::npos)
      messageAt = t.clock.SteadyMs();
  };
  EXPECT_EQ(t.RunToEnd([&] { GetInput(t.door, {}); }), 0);
  // 10:09:00 draws the status line with one minute left; the next pass ends.
  EXPECT_EQ(messageAt, At(10, 9, 1));
  EXPECT_EQ(s.MinutesLeft, 1);
}

TEST_F(InputTest, StatusLineComesBackOncePerHalfMinute) {
  t.clock.Set(10, 0, 20);
  // Home just after the refresh of 10:00:30 shows the help page; the pass
  // at 10:00:30.5 lies in the same half minute and redraws nothing.
  t.console.Key(Key(dosio::scan::kHome), At(10, 0, 30, 500));
  t.serial.Type("\r", At(10, 0, 59, 900));
  Input();
  EXPECT_EQ(s.HelpPageShown, 1);
  EXPECT_NE(t.ScreenRow(25).find("F3=Print"), std::string::npos);
  // At 10:01:00 the status line replaces it.
  t.serial.Type("\r", At(10, 1, 0, 500));
  Input();
  EXPECT_EQ(s.HelpPageShown, 0);
  EXPECT_NE(t.ScreenRow(25).find("HOME=Help"), std::string::npos);
}

TEST_F(InputTest, ChatFromInsideAPromptKeepsEachLineEnd) {
  s.AnsiMode = 0;
  // The prompt has set its one-shot flag when the sysop opens a chat: the
  // chat's line still ends with its line end, the prompt's input without.
  t.console.Key(Key(dosio::scan::kF10), At(10, 0, 1));
  t.serial.Type("hi\r", At(10, 0, 2));
  t.console.Key(E, At(10, 0, 3));
  t.serial.Type("\r", At(10, 0, 4));  // the chat's closing prompt
  t.serial.Type("\r", At(10, 0, 5));  // the interrupted prompt
  s.NoInputLineEnd = 1;
  EXPECT_EQ(Input({.maxLength = 1, .returnWhenFull = 1, .echo = 0}), "");
  EXPECT_NE(t.serial.sent.find("hi\r\n"), std::string::npos) << t.serial.sent;
  std::string sent = t.serial.sent;
  EXPECT_NE(sent.substr(sent.size() - 2), "\r\n") << sent;
  EXPECT_EQ(s.NoInputLineEnd, 0);
}

TEST(InputAfterDetectAnsi, AReplyThatCrawlsPastTheWaitBecomesNoKeys) {
  // The terminal answers a byte every 400 ms: the two seconds end inside
  // the reply, and its rest arrives while the door waits at its prompt.
  const std::string reply = E + "[12;41R";
  for (int typed : {0, 1}) {
    fakes::TestDoor t;
    fakes::PrepareRemoteCaller(t);
    tarvel::DoorState& s = t.door.state;
    s.AnsiMode = 0;
    std::int64_t start = t.clock.SteadyMs();
    for (std::size_t i = 0; i < reply.size(); ++i)
      t.serial.Type(reply.substr(i, 1),
                    start + 400 * static_cast<std::int64_t>(i + 1));
    // The caller's own key comes after the reply, or with its last byte.
    t.serial.Type("y", start + (typed == 0 ? 5000 : 3200));
    EXPECT_EQ(t.RunToEnd([&] {
      display::DetectAnsi(t.door);
      // Two of the PC's seconds of 989 ms.
      EXPECT_EQ(t.clock.SteadyMs() - start, 2 * 989);
      GetInput(t.door, OneKeyInput(0));
    }),
              -1);
    EXPECT_EQ(s.AnsiMode, -1);
    EXPECT_EQ(s.InputText, "y") << typed;
  }
}

TEST(TranslateKey, FirstTwoCharactersLittleEndian) {
  struct Case {
    std::string key;
    std::int16_t code;
  };
  const Case cases[] = {
      {dosio::ExtendedKey(dosio::scan::kUp), 18432},
      {dosio::ExtendedKey(dosio::scan::kF10), 17408},
      {dosio::ExtendedKey(dosio::scan::kAltX), 11520},
      {"\x1b", 27},
      {"a", 97},
      {"", 0},
  };
  fakes::TestDoor t;
  for (const Case& c : cases) {
    TranslateKey(t.door, c.key);
    EXPECT_EQ(t.door.state.LastKeyCode, c.code);
  }
}

}  // namespace
}  // namespace session
