// SPDX-License-Identifier: MIT
// What the door sends between two waits reaches the caller in one send when
// the link gathers it (serial/gathering_port.h, as the host's link does):
// a paged file goes out a page to a send, with its prompt and, after the
// caller's Enter, the cleared screen, and the bytes are those the door
// sends without gathering. Before every wait of the door (a prompt, a
// delay, the answer to the ANSI request, the sysop's shell) the caller has
// everything sent so far.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "caller_session.h"
#include "display/detect_ansi.h"
#include "door_files.h"
#include "serial/gathering_port.h"
#include "session/file_display.h"
#include "session/input.h"
#include "session/prompts.h"
#include "test_door.h"

namespace display {
namespace {

// The fake PC with a gathering port between the door and the caller.
struct GatheringDoor {
  GatheringDoor() { fakes::StartCaller(t, door); }
  fakes::TestDoor t;
  serial::GatheringPort port{t.serial};
  tarvel::Door door{dosio::Platform{t.clock, t.video, t.cons, t.console, t.dos,
                                    t.disk, port, t.journal}};
};

std::string Lines(int count) {
  std::string bytes;
  for (int n = 1; n <= count; ++n)
    bytes += "\xdb Line " + std::to_string(n) + "\r\n";
  return bytes;
}

// The caller presses Enter one second after the start, then every second.
void EnterEverySecond(fakes::TestDoor& t, int times) {
  for (int k = 1; k <= times; ++k)
    t.serial.Type("\r", t.clock.SteadyMs() + 1000 * k);
}

TEST(GatheredOutput, EachPageWithItsPromptAndTheClearedScreenIsOneSend) {
  // The same display without gathering: the bytes the caller must get.
  fakes::TestDoor plain;
  fakes::PrepareRemoteCaller(plain);
  plain.WriteFile("ART.ANS", Lines(50));
  EnterEverySecond(plain, 3);
  std::string name = "ART.ANS";
  EXPECT_EQ(
      plain.RunToEnd([&] { session::DisplayTextFile(plain.door, name, 1, 1); }),
      -1);
  // Without gathering, a page goes out in many pieces.
  EXPECT_GT(plain.serial.sends.size(), 3u * 3u);

  GatheringDoor g;
  g.t.WriteFile("ART.ANS", Lines(50));
  EnterEverySecond(g.t, 3);
  EXPECT_EQ(g.t.RunToEnd([&] { session::DisplayTextFile(g.door, name, 1, 1); }),
            -1);
  // Three waits for a key: three sends. What follows the last Enter goes
  // before the next wait.
  const std::vector<std::string>& sends = g.t.serial.sends;
  ASSERT_EQ(sends.size(), 3u);
  const std::string clear = "\x1b[1;37;40m\x1b[2J\x1b[H";
  struct Page {
    int first, last;
    const char* prompt;
  } pages[] = {
      {1, 21, ") to Exit"}, {22, 42, ") to Exit"}, {43, 50, ") to Continue"}};
  for (std::size_t page = 0; page < 3; ++page) {
    const std::string& send = sends[page];
    const Page& p = pages[page];
    std::string firstLine = "\xdb Line " + std::to_string(p.first) + '\0';
    std::string lastLine = "\xdb Line " + std::to_string(p.last) + '\0';
    std::size_t cleared = send.find(clear);
    std::size_t first = send.find(firstLine);
    std::size_t last = send.find(lastLine);
    std::size_t prompt = send.find(p.prompt);
    ASSERT_NE(cleared, std::string::npos) << page;
    ASSERT_NE(prompt, std::string::npos) << page;
    EXPECT_LT(cleared, first) << page;
    EXPECT_LT(first, last) << page;
    EXPECT_LT(last, prompt) << page;
    // After an Enter, the send opens with the prompt's erasing.
    if (page > 0) {
      EXPECT_EQ(send.find("\x1b[23;1f"), 0u) << page;
    }
    // One prompt to a send.
    EXPECT_EQ(fakes::CountOf(send, "Press ("), 1u) << page;
  }
  g.port.BeforeWait();
  EXPECT_EQ(g.t.serial.sent, plain.serial.sent);
}

TEST(GatheredOutput, CallerHasEverythingSentBeforeEachWait) {
  struct Case {
    const char* name;
    std::string text;  // sent before the wait
    std::function<void(GatheringDoor&)> run;
  } cases[] = {
      {"missing file's notice, then a delay", "File not found!",
       [](GatheringDoor& g) {
         std::string name = "NOSUCH.ANS";
         session::DisplayTextFile(g.door, name, 1, 1);
       }},
      {"ANSI request, then the wait for the answer", "\x1b[6n",
       [](GatheringDoor& g) { DetectAnsi(g.door); }},
      {"prompt, then the wait for a key", "to Continue",
       [](GatheringDoor& g) {
         g.t.serial.Type("\r", g.t.clock.SteadyMs() + 3000);
         session::WaitForEnter(g.door);
       }},
      {"sysop's notice, then the shell", "Sysop has exited to DOS",
       [](GatheringDoor& g) {
         g.t.console.interactive = true;
         g.t.console.terminal = serial::HostHandle::OfDescriptor(0);
         g.t.serial.Type("\r", g.t.clock.SteadyMs() + 3000);
         session::SysopShell(g.door);
       }},
  };
  for (const Case& c : cases) {
    GatheringDoor g;
    // What the caller had at the first wait, timed or a child program's.
    std::optional<std::string> atWait;
    auto note = [&] {
      if (!atWait) atWait = g.t.serial.sent;
    };
    g.t.clock.AddWakeSource([&]() -> std::optional<std::int64_t> {
      note();
      return std::nullopt;
    });
    g.t.dos.onShell = note;
    g.t.RunToEnd([&] { c.run(g); });
    ASSERT_TRUE(atWait.has_value()) << c.name;
    EXPECT_NE(atWait->find(c.text), std::string::npos) << c.name;
  }
}

}  // namespace
}  // namespace display
