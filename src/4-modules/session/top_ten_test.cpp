// SPDX-License-Identifier: MIT
// Tests of the top-ten offer: its pointer file, its list and the prompt.
#include "session/top_ten.h"

#include <gtest/gtest.h>

#include <string>

#include "caller_session.h"
#include "test_door.h"

namespace session {
namespace {

// OfferTopTenList builds this name from ProgramFileName and ".BUL", so the prepared door has to
// run under the matching program name.
constexpr const char* kPointerFile = "Zembrol.EXE.BUL";
// Row 3 follows from the two line ends sent after the screen is cleared, and column 21 from
// centring 38 characters on 80 columns: (80 - 38) / 2 = 21.
const std::string kSorry =
    "\x1b[3;21f\x1b[1;31;40mSorry, couldn't find the Top Ten List!\x1b[0m"
    "\a\r\n";

std::string ListOf(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i)
    text +=
        (i == 3 ? "Top {ten} @list@" : "Line " + std::to_string(i)) + "\r\n";
  return text;
}

// How line `row` of the list goes to the caller, in its colour piece.
std::string ListLine(int row, const std::string& text,
                     const std::string& piece) {
  // The piece ends in a semicolon because the background code follows it directly: "1;37;" and
  // "40m" give "1;37;40m".
  return "\x1b[" + std::to_string(row) + ";1f\x1b[" + piece + "40m" + text +
         "\x1b[0m\r\n";
}

// One run of the offer for a remote caller, in a scratch folder of its own.
class TopTenRun {
 public:
  TopTenRun() { fakes::PrepareRemoteCaller(t); }

  // Runs the offer with the caller's keys, one per second; answers the
  // exit code, -1 when the offer returned.
  int Offer(const std::string& ask, const std::string& keys) {
    // The step is added before each key is typed, so "y\r" arrives 1000 and 2000 ms after the
    // present clock time, never at once.
    std::int64_t at = t.clock.SteadyMs();
    for (char key : keys) t.serial.Type(std::string(1, key), at += 1000);
    return t.RunToEnd([&] { OfferTopTenList(t.door, ask); });
  }

  fakes::TestDoor t;
};

TEST(TopTen, AskedOrNotTheListIsShownInItsColours) {
  struct Case {
    const char* ask;
    const char* keys;  // the answer, then the Enter of the closing prompt
    bool asked;
    bool shown;
  };
  // Only N in either case declines; a bare Enter or any other key such as x accepts. An ask value
  // other than Y skips the question, so those rows need just the closing Enter.
  for (const Case& c :
       {Case{"y", "n", true, false}, Case{"Y", "N", true, false},
        Case{"y", "\r\r", true, true}, Case{"Y", "x\r", true, true},
        Case{"N", "\r", false, true}, Case{"", "\r", false, true}}) {
    TopTenRun run;
    fakes::TestDoor& t = run.t;
    tarvel::DoorState& s = t.door.state;
    t.WriteFile(kPointerFile, "TOPTEN.LST\r\n");
    t.WriteFile("TOPTEN.LST", ListOf(16));
    ASSERT_EQ(run.Offer(c.ask, c.keys), -1) << c.ask << c.keys;
    const std::string& sent = t.serial.sent;
    std::size_t question = sent.find(
        "\x1b[11;1f\x1b[1;33;40m                Would you like to see the "
        "Top Ten List? [Y/n] > \x1b[0m");
    EXPECT_EQ(question != std::string::npos, c.asked) << c.ask << c.keys;
    if (!c.shown) {
      EXPECT_EQ(sent.find("Line 1"), std::string::npos) << c.keys;
      // Declining returns before the pointer file is read, so no name is kept.
      EXPECT_EQ(s.TopTenFileName, "") << c.keys;
      continue;
    }
    EXPECT_EQ(s.TopTenFileName, "TOPTEN.LST");
    const char* pieces[] = {"1;37;", "1;32;", "1;33;", "1;31;", "1;36;",
                            "1;36;", "1;36;", "1;36;", "1;36;", "1;36;",
                            "1;36;", "1;36;", "1;36;", "1;33;"};
    std::size_t at = 0;
    for (int row = 1; row <= 14; ++row) {
      std::string text =
          row == 3 ? "Top {ten} @list@" : "Line " + std::to_string(row);
      // Each search starts at the previous match, which makes the order of the lines part of the
      // test.
      at = sent.find(ListLine(row, text, pieces[row - 1]), at);
      ASSERT_NE(at, std::string::npos) << row << "\n" << sent;
    }
    EXPECT_EQ(sent.find("Line 15"), std::string::npos);
    // The closing prompt follows the list.
    EXPECT_NE(sent.find("Press (", at), std::string::npos);
  }
}

TEST(TopTen, NoListToNameGivesTheNotice) {
  struct Case {
    const char* name;
    const char* pointer;  // nullptr: no pointer file
    const char* earlierName;
    bool shown;
  };
  // "A.LST\r\n" is 7 bytes, under the minimum of 10, so it returns before the kept name is
  // touched. The last row is long enough to pass that check, but its first line reads as an empty
  // name.
  for (const Case& c :
       {Case{"short pointer file", "A.LST\r\n", "", false},
        Case{"short pointer file keeps the name", "A.LST\r\n", "TOPTEN.LST",
             false},
        Case{"no pointer file, nothing read before", nullptr, "", false},
        Case{"no pointer file, the name read before", nullptr, "TOPTEN.LST",
             true},
        Case{"pointer file with an empty first line", "\r\n          \r\n", "",
             false}}) {
    TopTenRun run;
    fakes::TestDoor& t = run.t;
    tarvel::DoorState& s = t.door.state;
    if (c.pointer) t.WriteFile(kPointerFile, c.pointer);
    // The list exists in every case, so a notice can only come from having no name for it.
    t.WriteFile("TOPTEN.LST", ListOf(14));
    s.TopTenFileName = c.earlierName;
    // One Enter is enough, since the notice and the list both end in the same wait.
    ASSERT_EQ(run.Offer("N", "\r"), -1) << c.name;
    const std::string& sent = t.serial.sent;
    EXPECT_EQ(sent.find(kSorry) != std::string::npos, !c.shown)
        << c.name << "\n"
        << sent;
    EXPECT_EQ(sent.find("Line 14") != std::string::npos, c.shown) << c.name;
    EXPECT_NE(sent.find("Press ("), std::string::npos) << c.name;
    EXPECT_EQ(s.TopTenFileName, c.earlierName) << c.name;
  }
}

TEST(TopTen, MissingOrShortListIsARunTimeError) {
  struct Case {
    const char* name;
    int lines;  // -1: no list file
    const char* logged;
  };
  // With 13 lines the first 13 reads succeed and the 14th runs past the end, giving 62 instead of
  // the 53 of a missing file.
  for (const Case& c : {Case{"missing list", -1, "ERROR #  53  in Line"},
                        Case{"13 lines", 13, "ERROR #  62  in Line"}}) {
    TopTenRun run;
    fakes::TestDoor& t = run.t;
    t.WriteFile(kPointerFile, "TOPTEN.LST\r\n");
    if (c.lines >= 0) t.WriteFile("TOPTEN.LST", ListOf(c.lines));
    // The error trap ends the program, hence exit code 0 and not the -1 of a normal return; no key
    // is needed because the closing wait is not reached.
    EXPECT_EQ(run.Offer("N", ""), 0) << c.name;
    EXPECT_NE(t.ReadFile("TARVEL.ERR").find(c.logged), std::string::npos)
        << c.name << ": " << t.ReadFile("TARVEL.ERR");
  }
}

}  // namespace
}  // namespace session
