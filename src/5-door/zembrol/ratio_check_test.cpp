// SPDX-License-Identifier: MIT
// Tests of the ratio door on the fake PC.
#include "zembrol/ratio_check.h"

#include <gtest/gtest.h>

#include "fixtures.h"
#include "tarvel/line_file.h"
#include "test_door.h"

namespace zembrol {
namespace {

TEST(Ratio, ZeroCountersCountAsOne) {
  struct Case {
    int downloads, uploads;
    double ratio;
  } cases[] = {{0, 0, 1.0}, {0, 5, 0.2}, {7, 2, 3.5}, {9, 0, 9.0}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(RatioOf(c.downloads, c.uploads), c.ratio);
}

// The decision the run acts on and the self-check tells: exemption first
// (the whole field, whatever the case, blanks kept), then the quotient
// against the limit, a quotient equal to the limit going on.
TEST(Decision, ExemptionThenQuotient) {
  using Verdict = Decision::Verdict;
  struct Case {
    const char* field;  // USERINFO.DAT line 12
    int downloads, uploads, limit;
    Verdict verdict;
    int entry;
    double quotient;
  } cases[] = {
      {"", 7, 2, 3, Verdict::kExempt, 3, 3.5},  // the empty third entry
      {"vip", 7, 2, 3, Verdict::kExempt, 1, 3.5},
      {"Friend", 0, 0, -1, Verdict::kExempt, 2, 1.0},
      {"VIP ", 7, 2, 3, Verdict::kDenied, 0, 3.5},
      {"MEMBER", 6, 2, 3, Verdict::kAllowed, 0, 3.0},
      {"MEMBER", 0, 5, 0, Verdict::kDenied, 0, 0.2},
      {"MEMBER", 0, 0, 1, Verdict::kAllowed, 0, 1.0},
      {"MEMBER", 0, 0, 0, Verdict::kDenied, 0, 1.0},
  };
  for (const Case& c : cases) {
    fakes::TestDoor t;
    t.door.state.UserInfoLine12 = c.field;
    t.door.state.DownloadKBytes = c.downloads;
    t.door.state.UploadKBytes = c.uploads;
    Settings settings;
    settings.RatioLimit = c.limit;
    settings.ExemptEntry1 = "VIP";
    settings.ExemptEntry2 = "FRIEND";
    settings.ExemptEntry3 = "";
    Decision decision = Decide(t.door, settings);
    EXPECT_EQ(decision.verdict, c.verdict) << c.field << " " << c.downloads;
    EXPECT_EQ(decision.exemptEntry, c.entry) << c.field;
    EXPECT_DOUBLE_EQ(decision.quotient, c.quotient) << c.field;
  }
}

TEST(Settings, OneItemALine) {
  fakes::TestDoor t;
  t.door.run.config.emplace(
      "  3  \r\nY\r\n12\r\n\"VIP, GOLD\"\r\nfriend  \r\n\r\nnext\r\n");
  Settings settings = ReadSettings(t.door);
  EXPECT_EQ(settings.RatioLimit, 3);
  EXPECT_EQ(settings.PostMessagesFlag, "Y");
  EXPECT_EQ(settings.MessageConference, "12");
  EXPECT_EQ(settings.ExemptEntry1, "VIP, GOLD");
  EXPECT_EQ(settings.ExemptEntry2, "friend");
  EXPECT_EQ(settings.ExemptEntry3, "");
  EXPECT_FALSE(t.door.run.config.has_value());
}

TEST(Settings, MissingSettingsAndMissingFile) {
  fakes::TestDoor t;
  t.door.run.config.emplace("3\r\nY\r\n");
  try {
    ReadSettings(t.door);
    FAIL();
  } catch (const tarvel::RunTimeError& error) {
    EXPECT_EQ(error.number, 62);
  }
  t.door.run.config.reset();
  try {
    ReadSettings(t.door);
    FAIL();
  } catch (const tarvel::RunTimeError& error) {
    EXPECT_EQ(error.number, 52);
  }
}

// A whole door run on the fake PC with a DOOR.SYS caller.
struct RatioDoor {
  void Caller(int downloads, int uploads, const std::string& name = "JOHN DOE",
              const std::string& graphics = "GR") {
    std::vector<std::string> lines(52, "");
    lines[0] = "COM1:";
    lines[1] = "38400";
    lines[3] = "1";
    lines[5] = "Y";
    lines[9] = name;
    lines[18] = "60";
    lines[19] = graphics;
    lines[43] = "09:50";
    lines[47] = std::to_string(uploads);
    lines[48] = std::to_string(downloads);
    t.WriteFile("DOOR.SYS", fakes::CrLfLines(lines));
  }
  void Settings(const std::string& limit, const std::string& post,
                const std::string& exempt = "VIP") {
    t.WriteFile("ZEMBROL.CFG", "DOOR.SYS\r\nDemo BBS\r\nJoe\r\nSysop\r\n" +
                                   limit + "\r\n" + post + "\r\n7\r\n" +
                                   exempt + "\r\nFRIEND\r\nCOSYSOP\r\n");
  }
  int Run(const std::string& tail = "ZEMBROL.CFG") {
    return t.RunToEnd(
        [&] { RunRatioCheck(t.door, tarvel::ParseCommandLine(tail)); });
  }
  std::vector<std::string> DoorSysBack() {
    return tarvel::SplitLines(t.ReadFile("DOOR.SYS"));
  }
  fakes::TestDoor t;
};

class RatioRun : public ::testing::Test, protected RatioDoor {
 protected:
  using RatioDoor::Run;
};

// The decision on quotients below, at and above the limit, with the posting
// flag's case and an empty exemption entry: who is denied, what is posted,
// and the counters written back as they were read.
TEST_F(RatioRun, DecisionsByQuotientLimitPostingAndExemption) {
  struct Case {
    const char* what;
    int downloads, uploads;
    const char* limit;
    const char* post;
    const char* exempt;
    bool denied;
    std::size_t programs;
  } cases[] = {
      {"within the limit", 300, 100, "3", "Y", "VIP", false, 0},
      {"quotient equal to the limit", 6, 2, "3", "Y", "VIP", false, 0},
      {"an empty exemption entry lets every DOOR.SYS caller through", 1000, 1,
       "1", "Y", "", false, 0},
      {"lower-case y posts nothing; zero counters stay zero", 0, 0, "0", "y",
       "VIP", true, 0},
  };
  for (const Case& c : cases) {
    RatioDoor run;
    run.Caller(c.downloads, c.uploads);
    run.Settings(c.limit, c.post, c.exempt);
    // An old note goes whatever the decision.
    run.t.WriteFile("noway.txt", "old note\r\n");
    EXPECT_EQ(run.Run(), 0) << c.what;
    EXPECT_FALSE(run.t.FileExists("noway.txt")) << c.what;
    EXPECT_EQ(run.t.FileExists("NOWAY.TXT"), c.denied) << c.what;
    EXPECT_EQ(run.t.dos.programs.size(), c.programs) << c.what;
    std::vector<std::string> back = run.DoorSysBack();
    EXPECT_EQ(back[47], std::to_string(c.uploads)) << c.what;
    EXPECT_EQ(back[48], std::to_string(c.downloads)) << c.what;
  }
}

// Each decision is one notice in the journal: node, caller, counters,
// quotient and limit, the verdict, the note and the messages; a caller's
// control bytes reach it escaped.
TEST_F(RatioRun, EachDecisionIsOneNoticeInTheJournal) {
  struct Case {
    const char* what;
    int downloads, uploads;
    const char* limit;
    const char* post;
    std::string name;
    bool postmasterMissing;
    std::string notice;
  } cases[] = {
      {"allowed", 300, 100, "3", "Y", "JOHN DOE", false,
       "node 1, caller JOHN DOE: 100 KB up, 300 KB down, quotient 3, limit 3: "
       "allowed; no NOWAY.TXT; no messages posted\n"},
      {"exempted", 1000, 1, "3", "Y", "JOHN DOE", false, ""},
      {"denied and posted", 7, 2, "3", "Y", "JOHN DOE", false,
       "node 1, caller JOHN DOE: 2 KB up, 7 KB down, quotient 3.5, limit 3: "
       "denied; NOWAY.TXT written; messages posted\n"},
      {"denied, posting off", 10, 3, "1", "N", "JOHN DOE", false,
       "node 1, caller JOHN DOE: 3 KB up, 10 KB down, quotient 3.33333, limit "
       "1: denied; NOWAY.TXT written; no messages posted\n"},
      {"denied, POSTMSTR missing", 10, 1, "1", "Y", "JOHN DOE", true,
       "node 1, caller JOHN DOE: 1 KB up, 10 KB down, quotient 10, limit 1: "
       "denied; NOWAY.TXT written; no messages posted\n"},
      {"a name with an escape", 1, 1, "3", "N", "EVIL\x1b[2J\x07 ONE", false,
       "node 1, caller EVIL\\x1b[2J\\x07 ONE: 1 KB up, 1 KB down, quotient "
       "1, limit 3: allowed; no NOWAY.TXT; no messages posted\n"},
  };
  for (const Case& c : cases) {
    RatioDoor run;
    run.Caller(c.downloads, c.uploads, c.name);
    run.Settings(c.limit, c.post, c.notice.empty() ? "" : "VIP");
    if (c.postmasterMissing) run.t.dos.missingPrograms = {"POSTMSTR"};
    EXPECT_EQ(run.Run(), 0) << c.what;
    std::string notices = run.t.journal.Notices();
    if (c.notice.empty())
      EXPECT_NE(notices.find(": exempted by exempt entry 1; no NOWAY.TXT; no "
                             "messages posted\n"),
                std::string::npos)
          << notices;
    else
      EXPECT_EQ(notices, c.notice) << c.what;
  }
}

TEST_F(RatioRun, CallerOverTheLimitIsDenied) {
  Caller(7, 2);
  Settings("3", "Y");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(t.ReadFile("NOWAY.TXT"),
            "JOHN DOE was DENIED access due to his Byte ratio by Zembrol!\r\n"
            "He will be Punished Severely!\r\n");
  ASSERT_EQ(t.dos.programs.size(), 2u);
  EXPECT_EQ(
      t.dos.programs[0],
      (std::vector<std::string>{"POSTMSTR", "/C:7", "/I:Zembrol.IMP", "/T:JOHN",
                                "DOE", "/F:SYSOP", "/S:Door", "Access", "/P"}));
  EXPECT_EQ(t.dos.programs[1],
            (std::vector<std::string>{"POSTMSTR", "/C:7", "/I:NOWAY.TXT",
                                      "/T:JOE", "SYSOP", "/F:BADBOY", "/S:User",
                                      "BUSTED!", "/P"}));
  std::vector<std::string> back = DoorSysBack();
  EXPECT_EQ(back[47], "2");
  EXPECT_EQ(back[48], "7");
}

// A caller who holds the door's output with an XOFF and sends nothing more
// is ended as the keyboard time-out ends an idle caller, two minutes after
// the last key: the time-out's message is lost on the held line, the drop
// file is written back.
TEST_F(RatioRun, CallerHoldingTheOutputIsTimedOut) {
  Caller(7, 2);
  Settings("3", "N");
  t.WriteFile("ZEMBROL.ANS", "\x1b[2J" + std::string(3000, '\xb1') + "\r\n");
  t.serial.AnswerCursorRequests("\x1b[1;1R");
  std::int64_t start = t.clock.SteadyMs();
  t.serial.HoldOutput(start + 500, start + 3600 * 1000);
  EXPECT_EQ(Run(), 0);
  std::int64_t ran = t.clock.SteadyMs() - start;
  EXPECT_GE(ran, 120 * 1000);
  EXPECT_LT(ran, 130 * 1000);
  EXPECT_NE(t.serial.dropped.find("Keyboard timeout"), std::string::npos);
  EXPECT_TRUE(t.FileExists("NOWAY.TXT"));
  std::vector<std::string> back = DoorSysBack();
  EXPECT_EQ(back[47], "2");
  EXPECT_EQ(back[48], "7");
}

TEST_F(RatioRun, CallersNameIsOnlyEverText) {
  Caller(10, 1, "EVIL; rm -rf / $(touch pwned) | x > y");
  Settings("1", "Y");
  Run();
  ASSERT_EQ(t.dos.programs.size(), 2u);
  const std::vector<std::string>& words = t.dos.programs[0];
  EXPECT_EQ(words[0], "POSTMSTR");
  EXPECT_EQ(words[3], "/T:EVIL;");
  EXPECT_EQ(words[5], "-RF");
  EXPECT_EQ(words[7], "$(TOUCH");
  EXPECT_FALSE(t.FileExists("pwned"));
}

TEST_F(RatioRun, MissingPostmasterIsNotedAndTheDoorGoesOn) {
  Caller(10, 1);
  Settings("1", "Y");
  t.dos.missingPrograms = {"POSTMSTR"};
  EXPECT_EQ(Run(), 0);
  EXPECT_NE(t.ScreenText().find("Bad command or file name"), std::string::npos);
  EXPECT_TRUE(t.FileExists("NOWAY.TXT"));
}

TEST_F(RatioRun, LocalModeReadsTheSettingsOfTheNamedFile) {
  Settings("0", "N");
  EXPECT_EQ(Run("ZEMBROL.CFG LOCAL"), 0);
  // SysOp's counters are 0, the quotient 1, over a limit of 0: denied.
  EXPECT_NE(t.ReadFile("NOWAY.TXT").find("SysOp was DENIED"),
            std::string::npos);
  EXPECT_FALSE(t.FileExists("DOOR.SYS"));
}

// A denied local run posts the sysop's message to the sysop named in
// configuration lines 3 and 4, as a remote run does.
TEST_F(RatioRun, LocalModePostsTheSysopsMessageToTheConfiguredSysop) {
  Settings("0", "Y");
  EXPECT_EQ(Run("ZEMBROL.CFG LOCAL"), 0);
  EXPECT_EQ(t.door.state.SysopFirstName, "Joe");
  EXPECT_EQ(t.door.state.SysopLastName, "Sysop");
  EXPECT_EQ(t.door.state.SysopName, "Joe Sysop");
  ASSERT_EQ(t.dos.programs.size(), 2u);
  EXPECT_EQ(t.dos.programs[1],
            (std::vector<std::string>{"POSTMSTR", "/C:7", "/I:NOWAY.TXT",
                                      "/T:JOE", "SYSOP", "/F:BADBOY", "/S:User",
                                      "BUSTED!", "/P"}));
}

TEST_F(RatioRun, LocalModeWithoutTheFileIsBadFileNumber) {
  EXPECT_EQ(Run("NOPE.CFG LOCAL"), 0);
  EXPECT_NE(t.ReadFile("TARVEL.ERR").find("ERROR #  52 "), std::string::npos);
  EXPECT_NE(t.ScreenText().find("Bad File Number"), std::string::npos);
}

TEST_F(RatioRun, NoteThatCannotBeWrittenIsReported) {
  Caller(10, 1);
  Settings("1", "N");
  t.MakeFolder("NOWAY.TXT");
  EXPECT_EQ(Run(), 0);
  EXPECT_NE(t.ReadFile("TARVEL.ERR").find("ERROR #  75  in Line 91 "),
            std::string::npos);
  // Nothing is written back after a run-time error.
  EXPECT_EQ(DoorSysBack()[18], "60");
}

}  // namespace
}  // namespace zembrol
