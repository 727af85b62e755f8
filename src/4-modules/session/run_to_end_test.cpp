// SPDX-License-Identifier: MIT
// A run's end as main sees it: the ordinary end's exit code, and any other
// exception that reaches the end of the run (out of memory, a library's
// error) reported as a run-time error, never a silent exit 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include "tarvel/errors.h"
#include "tarvel/report_error.h"
#include "test_door.h"

namespace session {
namespace {

TEST(RunToProgramEnd, AnyOtherExceptionIsARunTimeErrorReport) {
  struct Case {
    const char* what;
    std::function<void()> run;
    int number;
    int line;
    const char* message;
  } cases[] = {
      {"out of memory", [] { throw std::bad_alloc(); }, 7, 0, "Out of Memory"},
      {"a string too long",
       [] { std::string().reserve(std::string().max_size() + 1); }, 14, 0,
       "Out of String Space"},
      {"a failed system call",
       [] { throw std::system_error(EIO, std::generic_category()); }, 57, 0,
       "Device I/O Error"},
      {"a library's error", [] { throw std::runtime_error("library"); }, 5, 0,
       "Illegal Function Call"},
      {"not even an exception", [] { throw 42; }, 5, 0,
       "Illegal Function Call"},
      {"a run-time error outside every trap",
       [] { tarvel::RaiseError(62, 17); }, 62, 17, "Input Past End"},
  };
  for (const Case& c : cases) {
    fakes::TestDoor t;
    EXPECT_EQ(tarvel::RunToProgramEnd(t.door, c.run), 0) << c.what;
    std::string log = t.ReadFile("TARVEL.ERR");
    EXPECT_EQ(log.rfind(tarvel::ReportErrorLogLine(t.door.pc.clock, c.number,
                                                   c.line) +
                            "\r\n",
                        0),
              0u)
        << c.what << ": " << log;
    EXPECT_NE(t.ScreenText().find(c.message), std::string::npos) << c.what;
  }
}

// TARVEL.ERR that is no file (a folder here; a symbolic link on the host
// disk), or a disk that refuses the line: the report is not lost but goes
// to the sysop (the journal, and standard error where the host lets it
// through), and what stands at that name is left alone.
TEST(RunToProgramEnd, ALogThatCannotBeWrittenSendsTheLineToStandardError) {
  for (bool folder : {true, false}) {
    fakes::TestDoor t;
    if (folder) {
      t.disk.MakeFolder("/TARVEL.ERR");
    } else {
      t.disk.Plant({.path = "TARVEL.ERR", .after = true});
    }
    EXPECT_EQ(
        tarvel::RunToProgramEnd(t.door, [] { tarvel::RaiseError(62, 17); }), 0);
    std::string line = tarvel::ReportErrorLogLine(t.door.pc.clock, 62, 17);
    // One line: the report, and the log's line it could not take.
    const std::string& told = t.dos.standardError;
    EXPECT_EQ(told.rfind("zembrol: error 62 \"Input Past End\" in line 17; "
                         "TARVEL.ERR (/TARVEL.ERR) cannot be written: ",
                         0),
              0u)
        << told;
    EXPECT_TRUE(
        told.ends_with(", so its line is told here instead: " + line + "\n"))
        << told;
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    EXPECT_EQ("zembrol: " + t.journal.Errors(), told);
    EXPECT_EQ(t.disk.HasFolder("/TARVEL.ERR"), folder);
    EXPECT_FALSE(t.disk.Contents("/TARVEL.ERR").has_value()) << folder;
  }
  // A log that takes the line: the report says so.
  fakes::TestDoor t;
  tarvel::RunToProgramEnd(t.door, [] { tarvel::RaiseError(62, 17); });
  EXPECT_EQ(t.dos.standardError,
            "zembrol: error 62 \"Input Past End\" in line 17, logged in "
            "TARVEL.ERR\n");
  EXPECT_TRUE(t.FileExists("TARVEL.ERR"));
}

TEST(RunToProgramEnd, OrdinaryEndsKeepTheirExitCodes) {
  fakes::TestDoor t;
  EXPECT_EQ(
      tarvel::RunToProgramEnd(t.door, [] { throw tarvel::ProgramEnd{62}; }),
      62);
  t.dos.SetExitCode(1);
  EXPECT_EQ(tarvel::RunToProgramEnd(t.door, [] {}), 1);
  EXPECT_FALSE(t.FileExists("TARVEL.ERR"));
}

}  // namespace
}  // namespace session
