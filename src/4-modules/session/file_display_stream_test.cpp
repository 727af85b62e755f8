// SPDX-License-Identifier: MIT
// The screen file as a stream: a file read a piece at a time reaches the
// caller and the local screen exactly as the same file split whole into its
// lines would, wherever its line ends, Ctrl-Z and cursor moves fall against
// the pieces; no send holds more than a few pieces; and a hang-up is seen
// between two reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "caller_session.h"
#include "display/send_text.h"
#include "dropfiles/readers.h"
#include "session/file_display.h"
#include "tarvel/line_file.h"
#include "test_door.h"

namespace session {
namespace {

const std::string E = "\x1b";
// How much of a file the door reads at a time.
constexpr std::size_t kPiece = 64 * 1024;

// The door's screen and the caller's bytes as the file split whole into
// lines gives them: after the clear, each line as the paged form sends it,
// or all lines joined and a NUL for a file that moves the cursor.
struct Expected {
  explicit Expected(const std::string& bytes, bool whole) {
    fakes::PrepareRemoteCaller(t);
    display::ClearScreen(t.door);
    std::vector<std::string_view> lines = tarvel::SplitLineViews(bytes);
    cursorRow =
        whole ? static_cast<int>(std::clamp<std::size_t>(lines.size(), 1, 23))
              : t.door.state.CursorRow + static_cast<int>(lines.size());
    if (whole) {
      std::string joined;
      for (std::string_view line : lines) joined += line;
      t.door.pc.cons.WriteLine(joined);
      t.serial.sent += joined + '\0';
      return;
    }
    for (std::string_view line : lines) {
      t.video.SetColour(15, 0);
      t.door.pc.cons.WriteLine(line);
      t.serial.sent += std::string(line) + '\0' + "\r\n";
    }
  }
  fakes::TestDoor t;
  int cursorRow = 0;
};

struct Shown {
  explicit Shown(const std::string& bytes) {
    fakes::PrepareRemoteCaller(t);
    t.WriteFile("ZEMBROL.ANS", bytes);
    std::string name = "ZEMBROL.ANS";
    ended = t.RunToEnd([&] { DisplayTextFile(t.door, name, 0, 1); });
  }
  std::size_t LargestSend() const {
    std::size_t largest = 0;
    for (const std::string& send : t.serial.sends)
      largest = std::max(largest, send.size());
    return largest;
  }
  fakes::TestDoor t;
  int ended = 0;
};

TEST(FileDisplayStream, PiecesGiveTheBytesOfTheWholeFile) {
  std::string a(kPiece - 1, 'a'), b(3 * kPiece + 7, 'b');
  struct Case {
    const char* what;
    std::string bytes;
    bool whole;  // the file moves the cursor
  } cases[] = {
      {"CR LF split between two pieces", a + "\r\nnext\r\n", false},
      {"CR alone at the end of a piece", a + "\rnext\r\n", false},
      {"LF alone at the end of a piece", a + "\nnext", false},
      {"a line longer than three pieces", b + "\r\ntail", false},
      {"no line end at all", b, false},
      {"Ctrl-Z in a later piece", b + "\r\nend\x1a" + "after\r\n", false},
      {"empty lines across pieces", a + "\r\n\r\n\n\r\rz\r\n", false},
      {"escape at a line's end, the rest on the next line",
       a + E + "\r\n[A\r\n", false},
      {"cursor move split between two pieces",
       std::string(kPiece - 1, 'c') + E + "[Arest\r\nmore\r\n", true},
      {"cursor move three pieces in", b + "\r\nx" + E + "[s\r\n" + b, true},
      {"cursor move after a Ctrl-Z is no cursor move",
       b + "\x1a" + E + "[A\r\n", false},
  };
  for (const Case& c : cases) {
    Shown shown(c.bytes);
    Expected expected(c.bytes, c.whole);
    EXPECT_EQ(shown.ended, -1) << c.what;
    EXPECT_TRUE(shown.t.serial.sent == expected.t.serial.sent)
        << c.what << ": " << shown.t.serial.sent.size() << " bytes sent, "
        << expected.t.serial.sent.size() << " expected";
    EXPECT_TRUE(fakes::SameDoorRows(shown.t.video, expected.t.video)) << c.what;
    EXPECT_EQ(shown.t.door.state.CursorRow, expected.cursorRow) << c.what;
    // Nothing went to the caller in one piece the size of the file.
    EXPECT_LE(shown.LargestSend(), 2 * kPiece) << c.what;
  }
}

TEST(FileDisplayStream, HangUpIsSeenBetweenReads) {
  // Eight MiB in lines of 80; the caller hangs up as the screen is cleared,
  // before the first read of the file.
  std::string line(78, 'x');
  std::string bytes;
  while (bytes.size() < 8 * 1024 * 1024) bytes += line + "\r\n";
  for (bool whole : {false, true}) {
    fakes::TestDoor t;
    fakes::PrepareRemoteCaller(t);
    t.door.state.DropFileKind = dropfiles::kChainTxt;
    t.WriteFile("ZEMBROL.ANS", whole ? E + "[A" + bytes : bytes);
    std::string name = "ZEMBROL.ANS";
    t.serial.onSend = [&t](std::string_view) { t.serial.HangUp(); };
    EXPECT_EQ(t.RunToEnd([&] { DisplayTextFile(t.door, name, 1, 1); }), 0)
        << whole;
    // The door ended at the carrier loss, long before the file's end.
    EXPECT_LE(t.disk.bytesRead, 2 * kPiece) << whole;
    EXPECT_NE(t.ScreenText().find("Carrier lost ..."), std::string::npos)
        << whole;
  }
}

}  // namespace
}  // namespace session
