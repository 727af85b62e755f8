// Tests of EndDoor's flags, write-back, hang-up and the link's close.
#include "session/end_door.h"

#include <gtest/gtest.h>

#include "tarvel/report_error.h"
#include "test_door.h"

namespace tarvel {
namespace {

class EndDoorTest : public ::testing::Test {
 protected:
  EndDoorTest() {
    s.NewLine = "\r\n";
    s.AnsiMode = 0;
    s.GraphicsMode = -1;
    s.LocalDisplay = -1;
    s.ProgramName = "Zembrol";
    s.BbsName = "  Demo BBS ";
    s.UserFirstName = "JOHN";
    s.DropFilePath = "DOOR.SYS";
    s.MinutesUsed = 12;
    t.door.link.AssumeOpen();
    t.door.link.Arm();
  }
  int End(const std::string& flag) {
    return t.RunToEnd([&] { EndDoor(t.door, flag); });
  }
  fakes::TestDoor t;
  DoorState& s = t.door.state;
};

TEST_F(EndDoorTest, QuietEndWritesBackAndClosesTheLink) {
  s.DropFileKind = 3;
  EXPECT_EQ(End("N"), 0);
  EXPECT_TRUE(t.FileExists("DOOR.SYS"));
  EXPECT_TRUE(t.serial.sent.empty());
  EXPECT_EQ(t.serial.closes, 1);
  EXPECT_FALSE(t.door.link.Armed());
}

TEST_F(EndDoorTest, FarewellCentredByTheDoorInPlainMode) {
  s.DropFileKind = 5;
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
    u.door.state = s;
    u.door.state.DropFileKind = 9;
    u.door.state.ProgramName = std::string(c.nameLength, 'z');
    u.RunToEnd([&] { EndDoor(u.door, "Y"); });
    std::string expected = "\r\n" + std::string(c.indent, ' ') + "Thank you";
    EXPECT_NE(u.serial.sent.find(expected), std::string::npos) << c.nameLength;
  }
}

TEST_F(EndDoorTest, FarewellCentredBySendTextInAnsiMode) {
  s.AnsiMode = -1;
  s.CursorRow = 1;
  s.DropFileKind = 5;
  End("Y");
  EXPECT_NE(t.serial.sent.find("\x1b[2;26f"), std::string::npos)
      << t.serial.sent;
}

TEST_F(EndDoorTest, HangUpExitCodesAndSequence) {
  struct Case {
    std::int16_t kind;
    int code;
  } cases[] = {{3, 62}, {5, 62}, {9, 62}};
  for (const Case& c : cases) {
    fakes::TestDoor u;
    u.door.state = s;
    u.door.state.DropFileKind = c.kind;
    u.door.link.AssumeOpen();
    int code = u.RunToEnd([&] { EndDoor(u.door, "g"); });
    EXPECT_EQ(code, c.code) << c.kind;
    EXPECT_EQ(u.door.state.HangUpRequested, 1);
    EXPECT_NE(u.serial.sent.find("Minutes Used: 12\r\n"), std::string::npos);
    EXPECT_NE(u.serial.sent.find("Thanks for calling, JOHN!"),
              std::string::npos);
    EXPECT_EQ(u.serial.dtr, (std::vector<int>{0, 1}));
    EXPECT_NE(u.serial.sent.find("ATH1\r\n"), std::string::npos);
    EXPECT_GE(u.clock.WaitedMs(), 4 * 2 * 989);
  }
}

TEST_F(EndDoorTest, LocalRunOnlyReturnsToDos) {
  t.door.run.commandLine = tarvel::ParseCommandLine("Z.CFG LOCAL");
  s.LocalMode = 1;
  s.DropFileKind = 3;
  EXPECT_EQ(End("G"), 0);
  EXPECT_EQ(s.HangUpRequested, 0);
  EXPECT_FALSE(t.FileExists("DOOR.SYS"));
  EXPECT_NE(t.ScreenText().find("Returning you to DOS"), std::string::npos);
  EXPECT_TRUE(t.serial.sent.empty());
}

TEST_F(EndDoorTest, NoDropFileShowsTheWriteErrorAndGoesOn) {
  s.DropFileKind = 0;
  EXPECT_EQ(End("N"), 0);
  EXPECT_NE(t.ScreenText().find("Error writing System File!!"),
            std::string::npos);
  EXPECT_EQ(t.serial.closes, 1);
}

TEST_F(EndDoorTest, PendingErrorIsLoggedInTheExitForm) {
  s.DropFileKind = 5;
  t.door.run.pendingErrorNumber = 62;
  t.door.run.pendingErrorLine = -3;
  End("N");
  EXPECT_EQ(t.ReadFile("TARVEL.ERR"),
            "Tarvelin: ERROR #  62  AT LINE -3  ON 12-24-1993 AT 10:00:00\r\n");
}

TEST_F(EndDoorTest, CarrierLossWritesBackAndEndsWithZero) {
  s.DropFileKind = 3;
  int code = t.RunToEnd([&] { HandleCarrierLoss(t.door); });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(t.FileExists("DOOR.SYS"));
  EXPECT_NE(t.ScreenRow(10).find("Carrier lost ... Loading   Demo BBS"),
            std::string::npos)
      << t.ScreenRow(10);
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
    int code = t.RunToEnd([&] { ReportError(t.door, c.number, c.line); });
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
  EXPECT_EQ(ErrorMessage(76), "Path not found");
}

}  // namespace
}  // namespace tarvel

namespace tarvel {
namespace {

TEST(ReportErrorFailures, UnwritableLogEndsWithoutASecondReport) {
  fakes::TestDoor t;
  t.disk.writeFailure = 61;
  EXPECT_EQ(t.RunToEnd([&] { ReportError(t.door, 53, 30); }), 0);
  EXPECT_FALSE(t.FileExists("TARVEL.ERR"));
}

TEST(EndDoorFailures, WriteBackThatFailsIsReportedAndTheOldFileStays) {
  fakes::TestDoor t;
  t.WriteFile("DOOR.SYS", "old\r\n");
  t.door.state.DropFileKind = 3;
  t.door.state.DropFilePath = "DOOR.SYS";
  t.disk.writeFailure = 70;
  EXPECT_EQ(t.RunToEnd([&] { EndDoor(t.door, "N"); }), 0);
  EXPECT_EQ(t.ReadFile("DOOR.SYS"), "old\r\n");
  EXPECT_NE(t.ScreenText().find("Permission denied"), std::string::npos);
}

}  // namespace
}  // namespace tarvel
