// SPDX-License-Identifier: MIT
// Tests of the file display: paging, the sysop's stops and the caller's keys.
#include "session/file_display.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "caller_session.h"
#include "display/status_line.h"
#include "session/start_door.h"
#include "test_door.h"

namespace session {
namespace {

const std::string E = "\x1b";
const std::string kClear = E + "[1;37;40m" + E + "[2J";
const std::string kAskAt = E + "[23;19f";   // AskContinueOrExit drawn
const std::string kWaitAt = E + "[23;26f";  // WaitForEnter drawn

std::string LineText(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "Line %02d", n);
  return text;
}

// A file of `count` lines "Line 01", "Line 02", ... ended by CR LF.
std::string NumberedLines(int count) {
  std::string bytes;
  for (int n = 1; n <= count; ++n) bytes += LineText(n) + "\r\n";
  return bytes;
}

// A line as the caller receives it from a plain file.
std::string Sent(int n) { return LineText(n) + '\0' + "\r\n"; }

class FileDisplayTest : public ::testing::Test {
 protected:
  FileDisplayTest() { fakes::PrepareRemoteCaller(t); }
  void Show(std::string name, int pauseAtEnd, int mode) {
    EXPECT_EQ(
        t.RunToEnd([&] { DisplayTextFile(t.door, name, pauseAtEnd, mode); }),
        -1);
  }
  // Where each text appears in what the caller got, each after the one
  // before; npos for the first that is missing.
  std::vector<std::size_t> InOrder(const std::vector<std::string>& texts) {
    std::vector<std::size_t> at;
    std::size_t from = 0;
    for (const std::string& text : texts) {
      std::size_t found = t.serial.sent.find(text, from);
      at.push_back(found);
      if (found == std::string::npos) break;
      from = found + text.size();
    }
    return at;
  }
  std::size_t Count(const std::string& text) const {
    std::size_t count = 0;
    for (std::size_t at = 0;
         (at = t.serial.sent.find(text, at)) != std::string::npos;
         at += text.size())
      ++count;
    return count;
  }

  fakes::TestDoor t;
  tarvel::DoorState& s = t.door.state;
};

TEST_F(FileDisplayTest, FiftyLinesInPagesOf21) {
  t.WriteFile("BULL.TXT", NumberedLines(50));
  t.serial.Type("\r\r\r");
  Show("BULL.TXT", 1, 1);
  std::vector<std::size_t> at =
      InOrder({kClear, Sent(1), Sent(21), kAskAt, kClear, Sent(22), Sent(42),
               kAskAt, kClear, Sent(43), Sent(50), kWaitAt});
  EXPECT_EQ(at.size(), 12u);
  EXPECT_NE(at.back(), std::string::npos) << t.serial.sent;
  // Each page's lines follow each other directly.
  for (int n = 1; n < 50; ++n) {
    if (n % 21 == 0) continue;
    EXPECT_NE(t.serial.sent.find(Sent(n) + Sent(n + 1)), std::string::npos)
        << n;
  }
  EXPECT_EQ(Count(kAskAt), 2u);
  EXPECT_EQ(Count(kWaitAt), 1u);
}

TEST_F(FileDisplayTest, ExactlyOnePage) {
  t.WriteFile("BULL.TXT", NumberedLines(21));
  t.serial.Type("\r\r");
  Show("BULL.TXT", 1, 1);
  // The prompt after the last line, a cleared screen, then the pause.
  std::vector<std::size_t> at = InOrder({Sent(21), kAskAt, kClear, kWaitAt});
  EXPECT_NE(at.back(), std::string::npos) << t.serial.sent;
  EXPECT_EQ(Count(kClear), 2u);
}

TEST_F(FileDisplayTest, ExitAtTheFirstPromptStillPauses) {
  t.WriteFile("BULL.TXT", NumberedLines(50));
  t.serial.Type("e\r");
  Show("BULL.TXT", 1, 1);
  EXPECT_NE(InOrder({Sent(21), kAskAt, kWaitAt}).back(), std::string::npos);
  EXPECT_EQ(t.serial.sent.find(LineText(22)), std::string::npos);
  EXPECT_EQ(Count(kClear), 1u);
}

TEST_F(FileDisplayTest, FileThatMovesTheCursorIsSentWhole) {
  t.WriteFile("SCREEN.ANS",
              "one\r\ntwo\r\nx" + E + "[sy\r\n" + E + "[1;31mfour\r\n");
  std::string name = "  SCREEN.ANS ";
  t.serial.Type("\r");
  EXPECT_EQ(t.RunToEnd([&] { DisplayTextFile(t.door, name, 0, 1); }), -1);
  EXPECT_EQ(name, "SCREEN.ANS");
  // The screen cleared, then the lines joined without their line ends and
  // a NUL; no prompt.
  EXPECT_EQ(t.serial.sent, kClear + E + "[H" + "onetwox" + E + "[sy" + E +
                               "[1;31mfour" + '\0');
  EXPECT_EQ(s.CursorRow, 4);
  // The local copy went through the console's ANSI driver.
  EXPECT_EQ(t.ScreenRow(1).substr(0, 11), "onetwoxyfou");
  EXPECT_EQ(t.video.At(1, 9).attribute & 0x0F, 12);
}

TEST_F(FileDisplayTest, PlainLinesPassThroughAsTheirBytes) {
  s.AnsiMode = 0;
  // CP437 box characters, LF alone as a line end, and a Ctrl-Z that ends
  // the text before the file's trailer.
  t.WriteFile("BOX.ASC", "\xC9\xCD\xBB\n\xC8\xCD\xBC\r\n\x1aSAUCE00");
  Show("BOX.ASC", 0, 0);
  EXPECT_EQ(t.serial.sent, std::string("\xC9\xCD\xBB") + '\0' + "\r\n" +
                               "\xC8\xCD\xBC" + '\0' + "\r\n");
  EXPECT_EQ(t.ScreenRow(1).substr(0, 3), "\xC9\xCD\xBB");
  EXPECT_EQ(t.ScreenRow(2).substr(0, 3), "\xC8\xCD\xBC");
  EXPECT_EQ(s.CursorRow, 3);
}

TEST_F(FileDisplayTest, PositionedModeSendsEachLineThroughSendText) {
  for (std::int16_t localDisplay : {-1, 0}) {
    t.serial.sent.clear();
    s.LocalDisplay = localDisplay;
    t.WriteFile("LIST.TXT", NumberedLines(3));
    Show("LIST.TXT", 0, 2);
    EXPECT_EQ(t.serial.sent,
              E + "[1;1f" + E + "[1;37;40m" + E + "[0m" +  // cursor home
                  E + "[1;1f" + E + "[1;37;40mLine 01" + E + "[0m" + E +
                  "[2;1f" + E + "[1;37;40mLine 02" + E + "[0m" + E + "[3;1f" +
                  E + "[1;37;40mLine 03" + E + "[0m")
        << localDisplay;
  }
}

TEST_F(FileDisplayTest, MissingFile) {
  std::int64_t start = t.clock.SteadyMs();
  Show("NOWHERE.TXT", 1, 1);
  EXPECT_EQ(t.serial.sent, "\r\n" + E + "[2;32f" + E +
                               "[1;31;40mFile not found!" + E + "[0m\a\r\n");
  EXPECT_EQ(t.clock.SteadyMs() - start, 2 * 989);
}

TEST_F(FileDisplayTest, BlocksOf256Bytes) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>('!' + i % 90);
  t.WriteFile("DATA.BIN", bytes);
  std::string name = "DATA.BIN";
  EXPECT_EQ(t.RunToEnd([&] { DisplayFileBlocks(t.door, name, 0); }), -1);
  ASSERT_EQ(t.serial.sends.size(), 2u);
  EXPECT_EQ(t.serial.sends[0], bytes.substr(0, 256));
  EXPECT_EQ(t.serial.sends[1], bytes.substr(256));
  EXPECT_EQ(t.video.WindowBottom(), 23);
}

TEST_F(FileDisplayTest, BlocksStopOnAKeyAndWaitForOne) {
  t.WriteFile("DATA.BIN", std::string(1000, 'x'));
  struct Case {
    const char* name;
    std::string callerTypes;
    std::string sysopTypes;
    std::size_t blocks;
  };
  const Case cases[] = {
      {"caller's q", "q", "", 0},
      {"caller's blank", " ", "", 0},
      {"caller's other key", "a", "", 4},
      {"sysop's key", "", "k", 0},
  };
  for (const Case& c : cases) {
    fakes::TestDoor fresh;
    fakes::PrepareRemoteCaller(fresh);
    fresh.WriteFile("DATA.BIN", std::string(1000, 'x'));
    fresh.serial.Type(c.callerTypes);
    if (!c.sysopTypes.empty()) fresh.console.Key(c.sysopTypes);
    std::string name = "DATA.BIN";
    EXPECT_EQ(fresh.RunToEnd([&] { DisplayFileBlocks(fresh.door, name, 0); }),
              -1);
    EXPECT_EQ(fresh.serial.sends.size(), c.blocks) << c.name;
  }
  // End mode 2 waits for the caller's Q, X or blank, or any sysop key.
  std::int64_t start = t.clock.SteadyMs();
  t.serial.Type("a", start + 1000);
  t.serial.Type("X", start + 2500);
  std::string name = "DATA.BIN";
  EXPECT_EQ(t.RunToEnd([&] { DisplayFileBlocks(t.door, name, 2); }), -1);
  EXPECT_EQ(t.clock.SteadyMs(), start + 2500);
}

}  // namespace
}  // namespace session
