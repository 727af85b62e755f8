// SPDX-License-Identifier: MIT
// Tests of the time accounting, the time-outs and the port refresh.
#include "session/time_watch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <compare>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "caller_session.h"
#include "display/status_line.h"
#include "dosio/clock.h"
#include "fake_modem.h"
#include "serial/host_serial.h"
#include "session/input.h"
#include "session/start_door.h"
#include "tarvel/carrier_watch.h"
#include "tarvel/door_clock.h"
#include "tarvel/time_accounting.h"
#include "test_door.h"

namespace {

using session::CheckTimeLimits;

constexpr std::int32_t At(int hour, int minute, int second) {
  return (hour * 60 + minute) * 60 + second;
}

// The callers of these tests: on CHAIN.TXT (no drop file to write back),
// on a plain terminal, with IRQ 5 on the command line unless `switches`
// say otherwise.
fakes::CallerFacts Caller(int minutesLeft = 60, bool atConsole = false,
                          const std::string& switches = "/5") {
  return {.atConsole = atConsole,
          .minutesLeft = minutesLeft,
          .colour = false,
          .switches = switches};
}

// The caller as start-up leaves it: on the link, the carrier-loss handler
// armed.
class RemoteCall {
 public:
  explicit RemoteCall(const fakes::CallerFacts& facts = Caller(),
                      dosio::ClockReading start = {1993, 12, 24, 10, 0, 0, 0})
      : t(start) {
    fakes::StartCaller(t, facts);
  }

  std::int32_t Now() { return tarvel::SecondsSinceMidnight(t.door.runClock); }
  std::int32_t Idle() {
    return tarvel::ElapsedSeconds(t.door.state.LastActivitySeconds, Now());
  }

  // Passes as the input loop makes them while nobody types: the time
  // checks, the half-minute status line, then a wait for the next second.
  // `eachPass` runs first in every pass. Answers the exit code; the pass in
  // which the door ended began at `endedAt` (clock text), `endedAtMs`.
  int RunPasses(const std::function<void()>& eachPass = [] {}) {
    bool latch = false;
    return t.RunToEnd([&] {
      for (;;) {
        eachPass();
        endedAt = dosio::TimeText(t.clock);
        endedAtMs = t.clock.SteadyMs();
        CheckTimeLimits(t.door);
        std::int32_t now = Now();
        if (now % 30 == 0 && !latch) {
          display::ShowStatusLine(t.door);
          latch = true;
        } else if (now % 30 != 0) {
          latch = false;
        }
        tarvel::WaitForActivity(t.door);
      }
    });
  }
  // A sysop key in every pass keeps the keyboard time-out away.
  void KeyInEveryPass() { t.door.state.LastActivitySeconds = Now(); }

  fakes::TestDoor t;
  std::string endedAt;
  std::int64_t endedAtMs = 0;
};

TEST(TimeWatch, KeyboardTimeoutMessagesAndMoments) {
  struct Case {
    std::int16_t timeout;
    std::int16_t effective;
    const char* endsAt;  // the first idle second above the time-out
    const char* message;
  };
  for (const Case& c : {
           Case{120, 120, "10:02:01",
                "Keyboard timeout after 2.0 minutes . . ."},
           Case{30, 300, "10:05:01",
                "Keyboard timeout after 5.0 minutes . . ."},
           Case{59, 300, "10:05:01",
                "Keyboard timeout after 5.0 minutes . . ."},
           Case{60, 60, "10:01:01", "Keyboard timeout after 1.0 minutes . . ."},
           Case{90, 90, "10:01:31",
                "Keyboard timeout after 1.50 minutes . . ."},
           Case{65, 65, "10:01:06",
                "Keyboard timeout after 1.08 minutes . . ."},
       }) {
    RemoteCall call;
    call.t.door.state.KeyboardTimeoutSeconds = c.timeout;
    EXPECT_EQ(call.RunPasses(), 0) << c.timeout;
    EXPECT_EQ(call.endedAt, c.endsAt) << c.timeout;
    EXPECT_EQ(call.t.door.state.KeyboardTimeoutSeconds, c.effective);
    const std::string& sent = call.t.serial.sent;
    std::size_t at = sent.find(c.message);
    ASSERT_NE(at, std::string::npos) << sent;
    // The caller's bell and the line end; then the farewell of "Y".
    EXPECT_EQ(sent.substr(at + std::string(c.message).size(), 3), "\a\r\n");
    EXPECT_NE(sent.find("Thank you for using", at), std::string::npos);
    // Centred on the local screen too.
    EXPECT_NE(
        call.t.ScreenText().find(
            std::string((80 - std::string(c.message).size()) / 2 - 1, ' ') +
            c.message),
        std::string::npos);
    // The door waited its 3 seconds before it ended.
    EXPECT_GE(call.t.clock.SteadyMs() - call.endedAtMs, 3 * 989) << c.timeout;
  }
}

TEST(TimeWatch, TimeUpWhenOneMinuteIsLeft) {
  struct Case {
    std::int16_t timeLeft;
    std::int16_t adjust;  // Up arrow twice: -10; Down arrow once: 5
    const char* endsAt;
  };
  for (const Case& c : {Case{10, 0, "10:09:01"}, Case{10, -10, "10:19:01"},
                        Case{10, 5, "10:04:01"}, Case{1, 0, "10:00:00"}}) {
    RemoteCall call(Caller(c.timeLeft));
    call.t.door.state.TimeAdjustMinutes = c.adjust;
    display::ShowStatusLine(call.t.door);
    std::int16_t leftAfterEightMinutes = -1;
    EXPECT_EQ(call.RunPasses([&] {
      call.KeyInEveryPass();
      if (call.Now() == At(10, 8, 59))
        leftAfterEightMinutes = call.t.door.state.MinutesLeft;
    }),
              0);
    EXPECT_EQ(call.endedAt, c.endsAt) << c.adjust;
    EXPECT_NE(call.t.serial.sent.find("Sorry, but your time has expired!\a"),
              std::string::npos);
    if (c.timeLeft == 10 && c.adjust == 0) {
      EXPECT_EQ(leftAfterEightMinutes, 2);
    }
  }
}

TEST(TimeWatch, TimeAccountingAcrossMidnightAndWithAdjustments) {
  struct Case {
    int startHour, startMinute;  // the door starts
    int nowHour, nowMinute;      // the accounting runs
    std::int16_t logonMinute;
    std::int16_t adjust;
    std::int16_t nowMinuteField, inDoor, used, left;
    std::int16_t timeLeft = 60;  // from the drop file
  };
  for (const Case& c : {
           Case{23, 58, 0, 1, 1430, 0, 1441, 3, 11, 57},
           Case{0, 10, 0, 20, 1430, 0, 20, 10, 30, 50},   // logon yesterday
           Case{10, 0, 10, 5, 590, -10, 605, 5, 15, 65},  // Up arrow twice
           Case{10, 0, 10, 5, 590, 5, 605, 5, 15, 50},    // Down arrow
           Case{10, 0, 11, 30, 590, 0, 690, 90, 100, 0},  // past the limit
           // A drop file's largest time, and the sysop's Up arrow on top:
           // held to the field's range instead of ending the run.
           Case{10, 0, 10, 5, 590, -10, 605, 5, 15, 32767, 32767},
       }) {
    RemoteCall call(Caller(c.timeLeft),
                    {1993, 12, 24, c.startHour, c.startMinute, 0, 0});
    tarvel::DoorState& s = call.t.door.state;
    s.LogonMinute = c.logonMinute;
    s.TimeAdjustMinutes = c.adjust;
    if (c.nowHour < c.startHour) call.t.clock.Advance(24LL * 3600 * 1000);
    call.t.clock.Set(c.nowHour, c.nowMinute, 0);
    tarvel::UpdateTimeAccounting(call.t.door);
    EXPECT_EQ(s.NowMinute, c.nowMinuteField) << c.startHour;
    EXPECT_EQ(s.MinutesInDoor, c.inDoor) << c.startHour;
    EXPECT_EQ(s.MinutesUsed, c.used) << c.startHour;
    EXPECT_EQ(s.MinutesLeft, c.left) << c.startHour;
  }
}

TEST(TimeWatch, IdleFromBeforeMidnightTimesOutAfterIt) {
  RemoteCall call(Caller(), {1993, 12, 24, 23, 58, 0, 0});
  call.t.clock.Set(23, 59, 30);
  call.t.door.state.LastActivitySeconds = call.Now();
  std::int16_t nowMinute = 0, inDoor = 0;
  EXPECT_EQ(call.RunPasses([&] {
    if (call.Now() == At(0, 1, 30)) {  // as the drawing at 00:01 left them
      nowMinute = call.t.door.state.NowMinute;
      inDoor = call.t.door.state.MinutesInDoor;
    }
  }),
            0);
  EXPECT_EQ(call.endedAt, "00:01:31");
  EXPECT_EQ(nowMinute, 1441);
  EXPECT_EQ(inDoor, 3);
  EXPECT_NE(call.t.serial.sent.find("Keyboard timeout after 2.0 minutes . . ."),
            std::string::npos);
}

bool InWindow(std::int32_t idle) {
  return (idle >= 50 && idle <= 55) || (idle >= 110 && idle <= 115);
}

TEST(TimeWatch, PortRefreshOnlyInTheIdleWindows) {
  for (std::int16_t localMode : {0, 1}) {
    RemoteCall call(Caller(60, localMode == 1));
    ASSERT_EQ(call.t.door.state.LocalMode, localMode);
    std::set<std::int32_t> passes, refreshes;
    EXPECT_EQ(call.t.RunToEnd([&] {
      while (call.Idle() < 119) {
        std::int32_t idle = call.Idle();
        int opens = call.t.serial.opens;
        CheckTimeLimits(call.t.door);
        passes.insert(idle);
        if (call.t.serial.opens != opens) refreshes.insert(idle);
        tarvel::WaitForActivity(call.t.door);
      }
    }),
              -1);
    if (localMode == 1) {
      EXPECT_TRUE(refreshes.empty());
      EXPECT_EQ(call.t.serial.closes, 0);
      continue;
    }
    // Every pass inside a window refreshes, none outside; each refresh
    // takes its two seconds, so the window sees several.
    for (std::int32_t idle : passes)
      EXPECT_EQ(refreshes.count(idle), InWindow(idle) ? 1u : 0u) << idle;
    EXPECT_TRUE(refreshes.count(50) && refreshes.count(110));
    EXPECT_TRUE(passes.count(56));
    EXPECT_GE(refreshes.size(), 4u);
    EXPECT_EQ(call.t.serial.closes, call.t.serial.opens);
    EXPECT_EQ(static_cast<std::size_t>(call.t.serial.opens), refreshes.size());
    for (int status : call.t.serial.openStatus) EXPECT_EQ(status, 5);
    for (int fossil : call.t.serial.openFossil) EXPECT_EQ(fossil, 0);
    EXPECT_TRUE(call.t.door.link.Armed());
    EXPECT_TRUE(call.t.door.link.IsOpen());
    // The caller sees nothing of it.
    EXPECT_EQ(call.t.serial.sent, "");
  }
}

TEST(TimeWatch, RefreshWindowEdges) {
  for (std::int32_t idle : {0, 49, 50, 55, 56, 109, 110, 115, 116}) {
    RemoteCall call;
    call.t.door.state.LastActivitySeconds = call.Now() - idle;
    CheckTimeLimits(call.t.door);
    EXPECT_EQ(call.t.serial.opens, InWindow(idle) ? 1 : 0) << idle;
    EXPECT_EQ(call.t.serial.closes, InWindow(idle) ? 1 : 0) << idle;
  }
}

TEST(TimeWatch, RefreshReopensThroughTheFossilDriver) {
  RemoteCall call(Caller(60, false, "/FD"));
  ASSERT_EQ(call.t.door.state.FossilStatus, 0x1954);
  std::int64_t before = call.t.clock.SteadyMs();
  session::RefreshSerialPort(call.t.door);
  EXPECT_EQ(call.t.serial.closes, 1);
  EXPECT_EQ(call.t.serial.openFossil, std::vector<int>{1});
  EXPECT_EQ(call.t.door.state.FossilStatus, 0x1954);
  EXPECT_TRUE(call.t.door.link.Armed());
  EXPECT_GE(call.t.clock.SteadyMs() - before, 2 * 989);
}

TEST(TimeWatch, FossilThatNoLongerAnswersEndsTheDoor) {
  RemoteCall call(Caller(60, false, "/FD"));
  call.t.serial.fossilAnswer = 0;
  EXPECT_EQ(call.t.RunToEnd([&] { session::RefreshSerialPort(call.t.door); }),
            0);
  EXPECT_EQ(call.t.door.state.FossilStatus, 0);
  std::size_t notice =
      call.t.serial.sent.find("Fossil driver not initialized!");
  ASSERT_NE(notice, std::string::npos);
  EXPECT_NE(call.t.serial.sent.find("Thank you for using", notice),
            std::string::npos);
  EXPECT_NE(call.t.ScreenRow(10).find("Fossil driver not initialized!"),
            std::string::npos);
}

TEST(TimeWatch, CarrierGoneAtTheRefreshEndsTheDoor) {
  RemoteCall call;
  call.t.serial.HangUp();
  EXPECT_EQ(call.t.RunToEnd([&] { session::RefreshSerialPort(call.t.door); }),
            0);
  EXPECT_EQ(call.t.serial.opens, 1);
  EXPECT_FALSE(call.t.door.link.Armed());
  EXPECT_NE(call.t.ScreenRow(10).find("Carrier lost ... Loading Demo BBS"),
            std::string::npos);
}

// What the master side of a pty has received, without waiting.
std::string Waiting(int master) {
  std::string got;
  char buffer[256];
  pollfd polled{master, POLLIN, 0};
  while (::poll(&polled, 1, 50) == 1) {
    ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

// The refresh on a real pty link, on the virtual clock: during its two
// seconds the link keeps the settings the door gave it, so the caller's
// typing is neither echoed into the screen nor changed (CR stays CR), and
// the door reads it once the port is open again. Only the end of the door
// gives the pty its own settings back.
TEST(TimeWatch, RefreshLeavesTheLinksSettingsAsTheDoorSetThem) {
  int master = -1, slave = -1;
  char name[128];
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  termios before;
  ASSERT_EQ(::tcgetattr(slave, &before), 0);
  fakes::TestDoor t;
  t.dos.environment["TARVEL_COM1"] = name;
  auto port = std::make_unique<serial::HostSerialPort>(
      [&t](const std::string& variable) { return t.dos.GetEnv(variable); });
  tarvel::Door door(dosio::Platform{t.clock, t.video, t.cons, t.console, t.dos,
                                    t.disk, *port, t.journal});
  tarvel::DoorState& s = door.state;
  s.NewLine = "\r\n";
  s.LocalMode = 0;
  s.ComPort = 1;
  session::OpenSerialPort(door);
  door.link.Arm();
  // While the refresh waits: the settings as they stand, and the caller
  // types a line and its Enter.
  bool sawEcho = false, sawCanonical = false, typed = false;
  t.clock.AddWakeSource([&]() -> std::optional<std::int64_t> {
    termios during;
    if (door.link.IsOpen() || ::tcgetattr(slave, &during) != 0)
      return std::nullopt;
    sawEcho |= (during.c_lflag & ECHO) != 0;
    sawCanonical |= (during.c_lflag & ICANON) != 0;
    if (!typed) {
      typed = ::write(master, "yes\r", 4) == 4;
      ::usleep(20000);  // the line discipline takes it in
    }
    return std::nullopt;
  });
  session::RefreshSerialPort(door);
  EXPECT_TRUE(typed);
  EXPECT_FALSE(sawEcho);
  EXPECT_FALSE(sawCanonical);
  EXPECT_EQ(Waiting(master), "") << "the typing was echoed";
  std::string received;
  for (int tries = 0; tries < 50 && received.size() < 4; ++tries) {
    while (tarvel::SerialByteWaiting(door) != 0)
      received += static_cast<char>(tarvel::SerialReadByte(door));
    ::usleep(2000);
  }
  EXPECT_EQ(received, "yes\r");
  EXPECT_TRUE(door.link.Armed());
  port.reset();  // the end of the door
  termios after;
  ASSERT_EQ(::tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  ::close(master);
  ::close(slave);
}

// A caller on a serial device whose modem loses the carrier: the door,
// waiting at a prompt on the real line, sees DCD drop and ends as for any
// hang-up, with the exit code and the screen of a lost carrier.
TEST(TimeWatch, SerialCallersLostCarrierEndsTheDoorAsAHangUp) {
  int master = -1, slave = -1;
  char name[128];
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  fakes::FakeModem modem;
  fakes::TestDoor t;
  t.dos.environment["TARVEL_COM1"] = name;
  auto port = std::make_unique<serial::HostSerialPort>(
      [&t](const std::string& variable) { return t.dos.GetEnv(variable); },
      serial::SystemConsolePaths{}, modem.Lines());
  tarvel::Door door(dosio::Platform{t.clock, t.video, t.cons, t.console, t.dos,
                                    t.disk, *port, t.journal});
  fakes::StartCaller(t, door, {});
  ASSERT_TRUE(door.link.IsOpen());
  ASSERT_EQ(door.state.LocalDisplay, -1);
  const std::int64_t dropAt = t.clock.SteadyMs() + 3000;
  t.clock.AddWakeSource([&]() -> std::optional<std::int64_t> {
    if (t.clock.SteadyMs() < dropAt) return dropAt;
    modem.DropCarrier();
    return std::nullopt;
  });
  EXPECT_EQ(t.RunToEnd([&] { session::GetInput(door, {}); }), 0);
  // Seen by the pass of the next clock second at the latest.
  EXPECT_GE(t.clock.SteadyMs(), dropAt);
  EXPECT_LE(t.clock.SteadyMs(), dropAt + 1000);
  EXPECT_NE(t.ScreenText().find("Carrier lost ..."), std::string::npos);
  EXPECT_NE(t.journal.Notices().find("carrier lost"), std::string::npos);
  EXPECT_FALSE(door.link.IsOpen());
  port.reset();
  ::close(master);
  ::close(slave);
}

}  // namespace

// Steps of the time of day, as NTP corrections and the changes of daylight
// saving time make them, while the steady clock runs on.
constexpr std::int64_t kSecondMs = 1000;
constexpr std::int64_t kHourMs = 3600 * kSecondMs;
constexpr std::int64_t kDayMs = 24 * kHourMs;
constexpr std::int64_t kTimeOfDaySteps[] = {
    0,       -10 * kSecondMs, 10 * kSecondMs, -kHourMs,
    kHourMs, -kDayMs,         kDayMs,         50 * 365 * kDayMs};

// What a run under one step came to, to compare with the run without one.
struct StepOutcome {
  std::int64_t endedAfterMs = -1;  // of the steady clock, from the start
  std::string input;
  std::int16_t minutesLeft = -1;
  bool timedOut = false;
  auto operator<=>(const StepOutcome&) const = default;
};

TEST(TimeWatch, AStepOfTheTimeOfDayAtAPromptEndsNoCaller) {
  std::optional<StepOutcome> unstepped;
  for (std::int64_t step : kTimeOfDaySteps) {
    RemoteCall call;
    std::int64_t begin = call.t.clock.SteadyMs();
    // Three seconds into the prompt the time of day steps; the caller
    // answers 100 seconds in, within the keyboard time-out and the
    // prompt's own 110 seconds.
    call.t.clock.StepTimeOfDay(step, begin + 3 * kSecondMs);
    call.t.serial.Type("yes\r", begin + 100 * kSecondMs);
    StepOutcome outcome;
    EXPECT_EQ(call.t.RunToEnd([&] {
      session::GetInput(call.t.door,
                        {.timeoutSeconds = 110, .prompt = "Continue? "});
    }),
              -1)
        << step;
    outcome.endedAfterMs = call.t.clock.SteadyMs() - begin;
    outcome.input = call.t.door.state.InputText;
    tarvel::UpdateTimeAccounting(call.t.door);
    outcome.minutesLeft = call.t.door.state.MinutesLeft;
    outcome.timedOut =
        call.t.serial.sent.find("Keyboard timeout") != std::string::npos;
    EXPECT_EQ(outcome.input, "yes") << step;
    EXPECT_FALSE(outcome.timedOut) << step;
    // 100 seconds from 10:00:00: one minute of the caller's 60 is used.
    EXPECT_EQ(outcome.minutesLeft, 59) << step;
    if (!unstepped) unstepped = outcome;
    EXPECT_EQ(outcome, *unstepped) << step;
  }
}

TEST(TimeWatch, AStepOfTheTimeOfDayMovesNeitherTheTimeOutNorTheMinutes) {
  struct Scenario {
    const char* name;
    int minutesLeft;
    bool typing;  // a key in every pass
    std::int64_t stepAtMs;
    std::int64_t endsAfterMs;  // of the steady clock
  };
  for (const Scenario& scenario : {
           // Idle from the start: the time-out at the 121st second.
           Scenario{"idle", 60, false, 30 * kSecondMs, 121 * kSecondMs},
           // Busy with 12 minutes: time up once one minute is left, at the
           // first pass after the status line of 10:11:00.
           Scenario{"busy", 12, true, 5 * 60 * kSecondMs,
                    (11 * 60 + 1) * kSecondMs},
       }) {
    for (std::int64_t step : kTimeOfDaySteps) {
      RemoteCall call(Caller(scenario.minutesLeft));
      std::int64_t begin = call.t.clock.SteadyMs();
      call.t.clock.StepTimeOfDay(step, begin + scenario.stepAtMs);
      std::int16_t leftAtTen = -1;
      EXPECT_EQ(call.RunPasses([&] {
        if (scenario.typing) call.KeyInEveryPass();
        if ((call.t.clock.SteadyMs() - begin) / kSecondMs == 10 * 60 + 1)
          leftAtTen = call.t.door.state.MinutesLeft;
      }),
                0)
          << scenario.name << " " << step;
      EXPECT_EQ(call.endedAtMs - begin, scenario.endsAfterMs)
          << scenario.name << " " << step;
      const std::string& sent = call.t.serial.sent;
      bool timedOut = sent.find("Keyboard timeout") != std::string::npos;
      EXPECT_EQ(timedOut, !scenario.typing) << scenario.name << " " << step;
      if (scenario.typing) {
        // Ten minutes passed, whatever the time of day says: 2 are left.
        EXPECT_EQ(leftAtTen, 2) << step;
        EXPECT_NE(sent.find("Sorry, but your time has expired!"),
                  std::string::npos)
            << step;
      }
    }
  }
}

TEST(TimeWatch, TheStatusLineShowsTheTimeOfDayAsItStands) {
  RemoteCall call;
  // Daylight saving time begins: the clock goes from 10:00 to 11:00.
  call.t.clock.StepTimeOfDay(kHourMs);
  display::ShowStatusLine(call.t.door);
  EXPECT_NE(call.t.ScreenRow(25).find("11:00"), std::string::npos)
      << call.t.ScreenRow(25);
  // The caller has used no minute of the door's.
  EXPECT_EQ(call.t.door.state.MinutesInDoor, 0);
  EXPECT_EQ(call.t.door.state.MinutesLeft, 60);
}
