// SPDX-License-Identifier: MIT
// Faults in the middle of a whole denial, on the fake PC: the caller hangs
// up after any one of the door's sends (before the screen, after a page, at
// a prompt, after the last page; a hang-up inside a page's send is the
// end-to-end tests' part), and the disk refuses the write-back at that
// moment. Every run must end in order: exit code 0, nothing sent
// after the hang-up, and the drop file either written back complete or
// left exactly as the BBS wrote it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door_files.h"
#include "tarvel/line_file.h"
#include "tarvel/report_error.h"
#include "test_door.h"
#include "zembrol/ratio_check.h"

namespace session {
namespace {

// Fifty lines: two full pages, each followed by the continue-or-exit
// prompt, and a third page of eight lines before the closing prompt.
std::string Screen() {
  std::string screen;
  for (int line = 1; line <= 50; ++line)
    screen += "\x1b[1;3" + std::to_string(line % 8) + "m\xb0\xb1\xb2 Line " +
              std::to_string(line) + "\r\n";
  return screen;
}

// A denied DOOR.SYS caller on COM1 whose terminal answers ANSI detection
// and presses Enter at every prompt.
struct DenialRun {
  // `hangUpAfter`: the caller hangs up right after this many sends (-1:
  // never). `refuseWrites`: from the hang-up on, the disk refuses writes.
  DenialRun(int hangUpAfter, int refuseWrites) {
    t.WriteFile("DOOR.SYS", fakes::DoorSysFor("COM1:", "JANE CALLER", 10, 50));
    t.WriteFile("ZEMBROL.CFG",
                "DOOR.SYS\r\nFault BBS\r\nJoe\r\nSysop\r\n0\r\nN\r\n1\r\nVIP"
                "\r\nFRIEND\r\nCOSYSOP\r\n");
    t.WriteFile("ZEMBROL.ANS", Screen());
    dropFileBefore = t.ReadFile("DOOR.SYS");
    t.serial.AnswerCursorRequests("\x1b[24;80R");
    t.serial.onSend = [this, hangUpAfter,
                       refuseWrites](std::string_view bytes) {
      int sends = static_cast<int>(t.serial.sends.size());
      if (sends == hangUpAfter) {
        t.serial.HangUp();
        if (refuseWrites != 0) t.disk.FailEveryWrite(refuseWrites);
        return;
      }
      if (bytes.find("to Continue") != std::string_view::npos)
        t.serial.Type("\r", t.clock.SteadyMs() + 50);
    };
    exitCode = t.RunToEnd([&] {
      zembrol::RunRatioCheck(t.door, tarvel::ParseCommandLine("ZEMBROL.CFG"));
    });
  }

  fakes::TestDoor t;
  std::string dropFileBefore;
  int exitCode = -1;
};

TEST(Faults, CallerHangingUpAfterAnySendEndsTheDoorInOrder) {
  DenialRun whole(-1, 0);
  ASSERT_EQ(whole.exitCode, 0);
  const std::string writtenBack = whole.t.ReadFile("DOOR.SYS");
  ASSERT_EQ(tarvel::SplitLines(writtenBack).size(), 52u);
  ASSERT_NE(writtenBack, whole.dropFileBefore);  // the date's form changes
  const std::size_t sends = whole.t.serial.sends.size();
  // The request, the clear screen, each page, each prompt's pieces: every
  // moment between two of them is a moment the caller can hang up in.
  ASSERT_GT(sends, 20u);
  for (std::size_t after = 1; after < sends; ++after) {
    SCOPED_TRACE("hang-up after send " + std::to_string(after));
    DenialRun run(static_cast<int>(after), 0);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.t.serial.sends.size(), after) << "sent after the hang-up";
    EXPECT_NE(run.t.ScreenText().find("Carrier lost ..."), std::string::npos);
    // The new drop file is complete: the same bytes as after the whole run.
    EXPECT_EQ(run.t.ReadFile("DOOR.SYS"), writtenBack);
    EXPECT_FALSE(run.t.FileExists("TARVEL.ERR"));
    if (::testing::Test::HasFailure()) break;
  }
}

// The number of the first send that holds `part` (counted from 1).
std::size_t SendHolding(const DenialRun& run, std::string_view part) {
  const std::vector<std::string>& sends = run.t.serial.sends;
  for (std::size_t i = 0; i < sends.size(); ++i)
    if (sends[i].find(part) != std::string::npos) return i + 1;
  return 0;
}

TEST(Faults, DiskRefusingTheWriteBackAtAHangUpLeavesTheOldDropFile) {
  DenialRun whole(-1, 0);
  const std::size_t sends = whole.t.serial.sends.size();
  // The hang-up comes after the ANSI request (before the screen), after
  // the first page, once its prompt is drawn, and at the closing prompt.
  const std::size_t moments[] = {1, SendHolding(whole, "Line 10"),
                                 SendHolding(whole, "to Exit"), sends - 1};
  // Full disk, permission denied, device error.
  const int failures[] = {61, 70, 57};
  for (std::size_t after : moments) {
    ASSERT_GT(after, 0u);
    for (int failure : failures) {
      SCOPED_TRACE("hang-up after send " + std::to_string(after) + ", error " +
                   std::to_string(failure));
      DenialRun run(static_cast<int>(after), failure);
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_EQ(run.t.serial.sends.size(), after);
      EXPECT_EQ(run.t.ReadFile("DOOR.SYS"), run.dropFileBefore);
      // The report is on the local screen; the log could not be written
      // either, and is not reported a second time.
      EXPECT_NE(run.t.ScreenText().find(tarvel::ErrorMessage(failure)),
                std::string::npos);
      EXPECT_FALSE(run.t.FileExists("TARVEL.ERR"));
      // No temporary file of the write-back is left beside it.
      for (const std::string& name : run.t.FileNames())
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }
  }
}

}  // namespace
}  // namespace session
