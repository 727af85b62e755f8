// SPDX-License-Identifier: MIT
// Tests of EndDoor's flags, write-back, hang-up and the link's close.
#include "session/end_door.h"

#include <gtest/gtest.h>

#include "caller_session.h"
#include "dropfiles/readers.h"
#include "format_samples.h"
#include "registry/drop_files.h"
#include "tarvel/report_error.h"
#include "test_door.h"

namespace session {
namespace {

// The caller of these tests: JOHN on a plain terminal, on the link.
fakes::CallerFacts John(std::int16_t format, bool colour = false) {
  return {.format = format, .name = "JOHN DOE", .colour = colour};
}

// The BBS's name with blanks about it. Start-up trims the configuration's,
// so the tests of what the exit does with such a name set it themselves.
const char* const kPaddedBbsName = "  Demo BBS ";

class EndDoorTest : public ::testing::Test {
 protected:
  void Start(const fakes::CallerFacts& facts) { fakes::StartCaller(t, facts); }
  int End(const std::string& flag) {
    return t.RunToEnd([&] { EndDoor(t.door, flag); });
  }
  // The drop file was written back: a new file stands where the one the
  // door read (`read`) stood.
  bool WrittenBack(const dosio::FileStamp& read) {
    dosio::FileStamp now;
    return t.disk.Stamp("DOOR.SYS", now) == 0 && now.inode != read.inode;
  }
  fakes::TestDoor t;
  tarvel::DoorState& s = t.door.state;
};

TEST_F(EndDoorTest, QuietEndWritesBackAndClosesTheLink) {
  Start(John(dropfiles::kDoorSys));
  dosio::FileStamp read;
  ASSERT_EQ(t.disk.Stamp("DOOR.SYS", read), 0);
  EXPECT_EQ(End("N"), 0);
  EXPECT_TRUE(WrittenBack(read));
  EXPECT_TRUE(t.serial.sent.empty());
  EXPECT_EQ(t.serial.closes, 1);
  EXPECT_FALSE(t.door.link.Armed());
}

TEST_F(EndDoorTest, FarewellCentredByTheDoorInPlainMode) {
  Start(John(dropfiles::kChainTxt));
  s.BbsName = kPaddedBbsName;
  EXPECT_EQ(End("y"), 0);
  // L = 27 for "Thank YOU FOR USING Zembrol": indent 26 (halves to even).
  EXPECT_NE(t.serial.sent.find("\r\n" + std::string(26, ' ') +
                               "Thank you for using Zembrol\r\n"),
            std::string::npos)
      << t.serial.sent;
  EXPECT_NE(t.serial.sent.find("Please wait while Demo BBS reloads. \r\n"),
            std::string::npos);
  EXPECT_FALSE(t.FileExists("DOOR.SYS"));
}

TEST_F(EndDoorTest, FarewellIndentRoundsHalvesToEven) {
  struct Case {
    std::size_t nameLength;
    std::size_t indent;
  } cases[] = {{60, 1}, {5, 28}, {7, 26}};
  for (const Case& c : cases) {
    fakes::TestDoor u;
    fakes::StartCaller(u, John(dropfiles::kChainTxt));
    u.door.state.ProgramName = std::string(c.nameLength, 'z');
    u.RunToEnd([&] { EndDoor(u.door, "Y"); });
    std::string expected = "\r\n" + std::string(c.indent, ' ') + "Thank you";
    EXPECT_NE(u.serial.sent.find(expected), std::string::npos) << c.nameLength;
  }
}

TEST_F(EndDoorTest, FarewellCentredBySendTextInAnsiMode) {
  Start(John(dropfiles::kChainTxt, true));
  End("Y");
  EXPECT_NE(t.serial.sent.find("\x1b[2;26f"), std::string::npos)
      << t.serial.sent;
}

// The BBS learns from the exit code that the door hung up, each BBS by its
// own: the test runs every format of the registry from its sample.
TEST_F(EndDoorTest, HangUpExitCodesAndSequence) {
  for (const fakes::FormatSample* sample : fakes::RegistrySamples()) {
    const std::string& name = sample->path;
    // From midnight, where the minutes of a caller whose drop file gives
    // no logon time count from.
    fakes::TestDoor u({1993, 12, 24, 0, 0, 0, 0});
    fakes::StartOnSample(u, *sample, {.colour = false});
    ASSERT_EQ(u.door.state.LocalMode, 0) << name;
    fakes::PassUntilMinutesUsed(u, 12);
    // The samples' caller is JOHN DOE, the PCBoard node's MARY JANE WATSON.
    std::string first = name.starts_with("PCBOARD/") ? "MARY" : "JOHN";
    std::int64_t waited = u.clock.WaitedMs();
    int code = u.RunToEnd([&] { EndDoor(u.door, "g"); });
    EXPECT_EQ(code, sample->hangUpExitCode) << name;
    EXPECT_EQ(u.door.state.HangUpRequested, 1);
    EXPECT_NE(u.serial.sent.find("Minutes Used: 12\r\n"), std::string::npos)
        << name;
    EXPECT_NE(u.serial.sent.find("Thanks for calling, " + first + "!"),
              std::string::npos)
        << name;
    EXPECT_EQ(u.serial.dtr, (std::vector<int>{0, 1}));
    EXPECT_NE(u.serial.sent.find("ATH1\r\n"), std::string::npos);
    EXPECT_GE(u.clock.WaitedMs() - waited, 4 * 2 * 989);
  }
}

TEST_F(EndDoorTest, LocalRunOnlyReturnsToDos) {
  fakes::CallerFacts local = John(dropfiles::kChainTxt);
  local.switches = "LOCAL";
  Start(local);
  s.DropFileKind = dropfiles::kDoorSys;  // a kind that would write DOOR.SYS
  EXPECT_EQ(End("G"), 0);
  EXPECT_EQ(s.HangUpRequested, 0);
  EXPECT_FALSE(t.FileExists("DOOR.SYS"));
  EXPECT_NE(t.ScreenText().find("Returning you to DOS"), std::string::npos);
  EXPECT_TRUE(t.serial.sent.empty());
}

TEST_F(EndDoorTest, NoDropFileShowsTheWriteErrorAndGoesOn) {
  Start(John(dropfiles::kChainTxt));
  s.DropFileKind = dropfiles::kNoDropFile;
  EXPECT_EQ(End("N"), 0);
  EXPECT_NE(t.ScreenText().find("Error writing System File!!"),
            std::string::npos);
  EXPECT_EQ(t.serial.closes, 1);
}

TEST_F(EndDoorTest, PendingErrorIsLoggedInTheExitForm) {
  Start(John(dropfiles::kChainTxt));
  t.door.run.pendingErrorNumber = 62;
  t.door.run.pendingErrorLine = -3;
  End("N");
  EXPECT_EQ(t.ReadFile("TARVEL.ERR"),
            "Tarvelin: ERROR #  62  AT LINE -3  ON 12-24-1993 AT 10:00:00\r\n");
}

TEST_F(EndDoorTest, CarrierLossWritesBackAndEndsWithZero) {
  Start(John(dropfiles::kDoorSys));
  dosio::FileStamp read;
  ASSERT_EQ(t.disk.Stamp("DOOR.SYS", read), 0);
  s.BbsName = kPaddedBbsName;  // shown as it stands
  int code = t.RunToEnd([&] { HandleCarrierLoss(t.door); });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(WrittenBack(read));
  EXPECT_NE(t.ScreenRow(10).find("Carrier lost ... Loading   Demo BBS"),
            std::string::npos)
      << t.ScreenRow(10);
  // The sysop finds the ending in the journal, as a notice.
  EXPECT_EQ(t.journal.Notices(), "node 1, caller JOHN DOE: carrier lost\n");
  EXPECT_EQ(t.journal.Errors(), "");
}

TEST(ReportError, BannerMessageAndLogLine) {
  struct Case {
    int number;
    int line;
    const char* message;
    const char* logged;
  } cases[] = {
      {53, 30, "File not found", "Tarvelin: ERROR #  53  in Line 30  ON "},
      {8, 0, "Undefined error", "Tarvelin: ERROR #  8  in Line 0  ON "},
      {6, -2, "Overflow", "Tarvelin: ERROR #  6  in Line-2  ON "},
  };
  fakes::TestDoor t;
  for (const Case& c : cases) {
    t.door.link.AssumeOpen();
    int code =
        t.RunToEnd([&] { tarvel::ReportError(t.door, c.number, c.line); });
    EXPECT_EQ(code, 0);
    EXPECT_NE(
        t.ScreenRow(20).find(std::string(c.message) + "  Aborting......."),
        std::string::npos)
        << t.ScreenRow(20);
    EXPECT_EQ(t.ScreenRow(8).find('#') != std::string::npos, true);
    EXPECT_FALSE(t.door.link.IsOpen());
  }
  std::string log = t.ReadFile("TARVEL.ERR");
  std::size_t at = 0;
  for (const Case& c : cases) {
    at = log.find(c.logged, at);
    EXPECT_NE(at, std::string::npos) << c.logged << "\n" << log;
  }
  EXPECT_TRUE(t.serial.sent.empty());
  EXPECT_EQ(tarvel::ErrorMessage(76), "Path not found");
}

}  // namespace
}  // namespace session

namespace session {
namespace {

TEST(ReportErrorFailures, UnwritableLogEndsWithoutASecondReport) {
  fakes::TestDoor t;
  t.disk.Plant({.path = "TARVEL.ERR", .after = true});
  EXPECT_EQ(t.RunToEnd([&] { tarvel::ReportError(t.door, 53, 30); }), 0);
  EXPECT_FALSE(t.FileExists("TARVEL.ERR"));
}

TEST(EndDoorFailures, WriteBackThatFailsIsReportedAndTheOldFileStays) {
  fakes::TestDoor t;
  t.WriteFile("DOOR.SYS", "old\r\n");
  t.door.state.DropFileKind = dropfiles::kDoorSys;
  t.door.state.DropFilePath = "DOOR.SYS";
  // The rename over the old file is refused, as a read-only folder does.
  t.disk.Plant({.step = fakes::MemoryDisk::Step::kRename,
                .path = "DOOR.SYS",
                .error = dosio::kPermissionDenied});
  EXPECT_EQ(t.RunToEnd([&] { EndDoor(t.door, "N"); }), 0);
  EXPECT_EQ(t.ReadFile("DOOR.SYS"), "old\r\n");
  EXPECT_NE(t.ScreenText().find("Permission denied"), std::string::npos);
  EXPECT_NE(t.ReadFile("TARVEL.ERR").find("ERROR #  70 "), std::string::npos)
      << t.ReadFile("TARVEL.ERR");
}

}  // namespace
}  // namespace session
