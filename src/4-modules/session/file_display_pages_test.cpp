// SPDX-License-Identifier: MIT
// A paged file goes to the caller one page to a send, not one line to a
// send: the bytes the caller receives are the same (each line, NUL, CR LF,
// in order), only gathered, so a megabyte of ANSI art costs the link a few
// hundred writes instead of tens of thousands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "caller_session.h"
#include "session/file_display.h"
#include "test_door.h"

namespace session {
namespace {

std::string LineText(int n) {
  return std::string("\xdb Line ") + (n < 10 ? "0" : "") + std::to_string(n);
}

// Lines first to last as the caller receives them.
std::string Sent(int first, int last) {
  std::string bytes;
  for (int n = first; n <= last; ++n) bytes += LineText(n) + '\0' + "\r\n";
  return bytes;
}

// A remote ANSI colour caller shown a file of `lines` lines, who answers
// its page prompts with `answers`.
struct PagedRun {
  explicit PagedRun(int lines, const std::string& answers) {
    fakes::StartCaller(t);
    std::string file;
    for (int n = 1; n <= lines; ++n) file += LineText(n) + "\r\n";
    t.WriteFile("ART.ANS", file);
    t.serial.Type(answers);
    std::string name = "ART.ANS";
    EXPECT_EQ(t.RunToEnd([&] { DisplayTextFile(t.door, name, 1, 1); }), -1);
  }
  // The sends that hold lines of the file.
  std::vector<std::string> LineSends() const {
    std::vector<std::string> sends;
    for (const std::string& send : t.serial.sends)
      if (send.find(" Line ") != std::string::npos) sends.push_back(send);
    return sends;
  }
  fakes::TestDoor t;
};

TEST(FileDisplayPages, EachPageGoesOutInOneSendWithTheSameBytes) {
  struct Case {
    int lines;
    std::string answers;
    std::vector<std::pair<int, int>> pages;  // first and last line of each
  } cases[] = {
      {50, "\r\r\r", {{1, 21}, {22, 42}, {43, 50}}},
      {21, "\r\r", {{1, 21}}},
      {5, "\r", {{1, 5}}},
      {64, "\re\r", {{1, 21}, {22, 42}}},  // E at the second prompt
  };
  for (const Case& c : cases) {
    PagedRun run(c.lines, c.answers);
    std::vector<std::string> sends = run.LineSends();
    ASSERT_EQ(sends.size(), c.pages.size()) << c.lines;
    std::size_t from = 0;
    for (std::size_t page = 0; page < c.pages.size(); ++page) {
      std::string expected = Sent(c.pages[page].first, c.pages[page].second);
      EXPECT_EQ(sends[page], expected) << c.lines << " page " << page + 1;
      // In its place among everything sent: after the page before and its
      // prompt and cleared screen.
      std::size_t at = run.t.serial.sent.find(expected, from);
      EXPECT_NE(at, std::string::npos);
      from = at + expected.size();
    }
    std::size_t prompts = 0;
    for (std::size_t at = run.t.serial.sent.find(") to Exit");
         at != std::string::npos;
         at = run.t.serial.sent.find(") to Exit", at + 1))
      ++prompts;
    EXPECT_EQ(prompts, c.lines / 21 < 3 ? std::size_t(c.lines / 21) : 2u)
        << c.lines;
  }
}

}  // namespace
}  // namespace session
