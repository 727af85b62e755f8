// SPDX-License-Identifier: MIT
// The sysop's line on standard error of a report: the file the error is
// of, its path and the cause, the error, and whether TARVEL.ERR took it;
// and the characters of a line that nobody sees, as such lines name them.
#include "tarvel/report_error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tarvel/errors.h"
#include "tarvel/text.h"
#include "test_door.h"

namespace tarvel {
namespace {

TEST(ReportErrorLine, NamesTheFileThePathTheCauseAndTheLog) {
  struct Case {
    const char* what;
    RunTimeError error;
    int logFailure;  // the disk's error for every write, 0 for none
    const char* standardError;
  } cases[] = {
      {"a file's error, logged", RunTimeError(53, 8, "BBS/ZEMBROL.CFX"), 0,
       "zembrol: ZEMBROL.CFX: /BBS/ZEMBROL.CFX: not found: error 53 \"File "
       "not found\" in line 8, logged in TARVEL.ERR\n"},
      {"a file's error with what more is known",
       [] {
         RunTimeError error(6, 4, "ZEMBROL.CFG");
         error.detail = "line 5";
         return error;
       }(),
       0,
       "zembrol: ZEMBROL.CFG: /ZEMBROL.CFG: overflow (line 5): error 6 "
       "\"Overflow\" in line 4, logged in TARVEL.ERR\n"},
      {"no file's error, the log not writable", RunTimeError(7, 0), 70,
       "zembrol: error 7 \"Out of Memory\" in line 0; TARVEL.ERR "
       "(/TARVEL.ERR) cannot be written: permission denied, so its line is "
       "told here instead: Tarvelin: ERROR #  7  in Line 0  ON 12-24-1993 AT "
       "10:00:01\n"},
  };
  for (const Case& c : cases) {
    fakes::TestDoor t;
    t.door.state.ProgramName = "Zembrol";
    if (c.logFailure != 0)
      t.disk.Plant(
          {.path = "TARVEL.ERR", .error = c.logFailure, .after = true});
    int code = t.RunToEnd([&] { Trap(t.door, Module::kZembrol, c.error); });
    EXPECT_EQ(code, 0) << c.what;
    EXPECT_EQ(t.dos.standardError, c.standardError) << c.what;
    // The same line, without the program's name, is the journal's one
    // error.
    EXPECT_EQ(t.journal.Errors(),
              std::string(c.standardError).substr(std::strlen("zembrol: ")))
        << c.what;
    EXPECT_EQ(t.journal.Notices(), "") << c.what;
    EXPECT_EQ(t.FileExists("TARVEL.ERR"), c.logFailure == 0) << c.what;
  }
}

TEST(InvisibleCharacters, AreNamedByTheirBytesAndColumn) {
  struct Case {
    std::string line;
    std::vector<std::string> described;
    std::string visible;
  } cases[] = {
      {"DOOR.SYS", {}, "DOOR.SYS"},
      {"\xEF\xBB\xBF"
       "DOOR.SYS",
       {"a byte-order mark (EF BB BF) at column 1"},
       "<EF BB BF>DOOR.SYS"},
      {"5\t", {"a tab (09) at column 2"}, "5<09>"},
      {"VIP\xC2\xA0", {"a no-break space (C2 A0) at column 4"}, "VIP<C2 A0>"},
      {"A\xE2\x80\x8B"
       "B\r",
       {"a zero-width space (E2 80 8B) at column 2",
        "a control character (0D) at column 4"},
       "A<E2 80 8B>B<0D>"},
      // CP437 letters and other UTF-8 text are what they seem.
      {"K\x84se \xC3\xA9t\xC3\xA9", {}, "K\x84se \xC3\xA9t\xC3\xA9"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> described;
    for (const InvisibleCharacter& character : InvisibleCharacters(c.line))
      described.push_back(Describe(character));
    EXPECT_EQ(described, c.described) << c.visible;
    EXPECT_EQ(Visible(c.line), c.visible);
  }
}

}  // namespace
}  // namespace tarvel
