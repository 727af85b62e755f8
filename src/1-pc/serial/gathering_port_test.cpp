// SPDX-License-Identifier: MIT
#include "serial/gathering_port.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fakes.h"

namespace serial {
namespace {

// Members are built in this order and destroyed in reverse: the port goes first, and its
// destructor can still hand bytes to a line that exists.
struct Gathered {
  fakes::FakeClock clock;
  fakes::FakeSerial line{clock};
  GatheringPort port{line};
};

TEST(GatheringPort, HandsOnTheGatheredBytesBeforeEveryWaitLookOrLineChange) {
  struct Case {
    const char* name;
    std::function<void(GatheringPort&)> action;
  } cases[] = {
      {"BeforeWait", [](GatheringPort& p) { p.BeforeWait(); }},
      {"ByteWaiting", [](GatheringPort& p) { p.ByteWaiting(); }},
      {"ReadByte", [](GatheringPort& p) { p.ReadByte(); }},
      {"PurgeInput", [](GatheringPort& p) { p.PurgeInput(); }},
      {"SetDtr", [](GatheringPort& p) { p.SetDtr(0); }},
      {"Close", [](GatheringPort& p) { p.Close(); }},
      {"Open",
       [](GatheringPort& p) {
         int status = 0;
         p.Open(1, status, 3, 0);
       }},
      {"CloseForRefresh", [](GatheringPort& p) { p.CloseForRefresh(); }},
      {"UseCharset",
       [](GatheringPort& p) { p.UseCharset(serial::Charset::kUtf8); }},
  };
  for (const Case& c : cases) {
    // A new fixture for each case, so the counts taken at a send start from zero and no bytes
    // carry over from the case before.
    Gathered g;
    // What the line had done (DTR, closes, character sets) at each send.
    std::vector<std::size_t> dtrAtSend, closesAtSend, charsetsAtSend;
    // The hook runs inside the line's Send and keeps references to the three vectors. They are
    // destroyed before g, so the action must have emptied the port by the end of the pass.
    g.line.onSend = [&](std::string_view) {
      dtrAtSend.push_back(g.line.dtr.size());
      closesAtSend.push_back(static_cast<std::size_t>(g.line.closes));
      charsetsAtSend.push_back(g.line.charsets.size());
    };
    // Three pieces of 4, 4 and 9 bytes stay far below kLimit, so only the action can make them go
    // on.
    g.port.Send("\x1b[2J");
    g.port.Send("page");
    g.port.Send(") to Exit");
    EXPECT_TRUE(g.line.sends.empty()) << c.name;
    c.action(g.port);
    ASSERT_EQ(g.line.sends.size(), 1u) << c.name;
    EXPECT_EQ(g.line.sends[0], "\x1b[2Jpage) to Exit") << c.name;
    // The bytes went out before the line was changed.
    EXPECT_EQ(dtrAtSend[0], 0u) << c.name;
    EXPECT_EQ(closesAtSend[0], 0u) << c.name;
    EXPECT_EQ(charsetsAtSend[0], 0u) << c.name;
    // Nothing is sent twice, and a look with nothing gathered sends nothing.
    c.action(g.port);
    EXPECT_EQ(g.line.sends.size(), 1u) << c.name;
  }
}

TEST(GatheringPort, LookAtTheCarrierAloneSendsNothing) {
  Gathered g;
  g.port.Send("\x1b[2J");
  EXPECT_EQ(g.port.CarrierLost(), 0);
  EXPECT_TRUE(g.line.sends.empty());
  // Even a carrier found lost does not push the gathered bytes out; they stay until the port is
  // destroyed.
  g.line.HangUp();
  EXPECT_EQ(g.port.CarrierLost(), 1);
  EXPECT_TRUE(g.line.sends.empty());
}

TEST(GatheringPort, LargeSendsGoOnInOrderAndTheGatheredBytesStayBounded) {
  const std::size_t limit = GatheringPort::kLimit;
  Gathered g;
  // At 65537 bytes this is one more than may be gathered, so it cannot be held even when nothing
  // else is.
  std::string whole(limit + 1, 'w');
  g.port.Send("before");
  g.port.Send(whole);
  // The gathered bytes first, then the large send as it is.
  ASSERT_EQ(g.line.sends.size(), 2u);
  EXPECT_EQ(g.line.sends[0], "before");
  EXPECT_EQ(g.line.sends[1], whole);

  // Sends that together would pass the limit: what was gathered goes on,
  // the new bytes are gathered.
  std::string most(limit - 10, 'm');
  // These 65526 bytes fit on their own; the 20 that follow would make 65546, ten past the limit.
  g.port.Send(most);
  g.port.Send(std::string(20, 'n'));
  ASSERT_EQ(g.line.sends.size(), 3u);
  EXPECT_EQ(g.line.sends[2], most);
  g.port.BeforeWait();
  ASSERT_EQ(g.line.sends.size(), 4u);
  EXPECT_EQ(g.line.sends[3], std::string(20, 'n'));
  EXPECT_EQ(g.line.sent, "before" + whole + most + std::string(20, 'n'));
}

TEST(GatheringPort, WhatIsLeftGoesOnWhenThePortGoes) {
  fakes::FakeClock clock;
  fakes::FakeSerial line{clock};
  {
    // The inner scope ends the port while the line lives on to be inspected.
    GatheringPort port{line};
    port.Send("Thanks for calling!");
    EXPECT_TRUE(line.sends.empty());
  }
  ASSERT_EQ(line.sends.size(), 1u);
  EXPECT_EQ(line.sends[0], "Thanks for calling!");
}

TEST(GatheringPort, TellsTheLineOfEachWait) {
  Gathered g;
  // Nothing is gathered here, yet the wait must still reach the line: HostSerialPort, for one,
  // clears its note of an empty line in BeforeWait.
  g.port.BeforeWait();
  g.port.Send("x");
  g.port.BeforeWait();
  EXPECT_EQ(g.line.beforeWaits, 2);
}

}  // namespace
}  // namespace serial
