// SPDX-License-Identifier: MIT
// Tests of start-up: the command line, the environment tokens, the kit lines
// and the link.
#include "session/start_door.h"

#include <gtest/gtest.h>

#include "dosio/clock.h"
#include "fixtures.h"
#include "tarvel/door_clock.h"
#include "test_door.h"

namespace session {
namespace {

// The rows show that order matters: "/FD /5" leaves the IRQ at 0, while "/5 /FD" keeps 5 along
// with the driver. "%IRQ%" counts when a slash follows it, and LOCAL is found even inside another
// word, as in NOLOCALX.
TEST(CommandTail, IrqAndFossilRules) {
  struct Case {
    const char* tail;
    std::map<std::string, std::string> environment;
    int irq;
    int fossil;
    bool local;
    // Expected in capitals, whatever the case of the tail. The first word is taken as the name
    // even when it also gives the IRQ, as "/10" and "12" do.
    const char* config;
  } cases[] = {
      {"ZEMBROL.CFG /5", {}, 5, 0, false, "ZEMBROL.CFG"},
      {"ZEMBROL.CFG /FD", {}, 0, 1, false, "ZEMBROL.CFG"},
      {"ZEMBROL.CFG /FD /5", {}, 0, 1, false, "ZEMBROL.CFG"},
      {"ZEMBROL.CFG /5 /FD", {}, 5, 1, false, "ZEMBROL.CFG"},
      {"ZEMBROL.CFG %IRQ% /", {{"IRQ", "7"}}, 7, 0, false, "ZEMBROL.CFG"},
      {"ZEMBROL.CFG %IRQ% /", {}, 0, 0, false, "ZEMBROL.CFG"},
      {"ZEMBROL.CFG %IRQ%", {{"IRQ", "7"}}, 0, 0, false, "ZEMBROL.CFG"},
      {"12 *", {}, 12, 0, false, "12"},
      {"   zembrol.cfg /fd local", {}, 0, 1, true, "ZEMBROL.CFG"},
      {"ZEMBROL.CFG NOLOCALX", {}, 0, 0, true, "ZEMBROL.CFG"},
      {"ZEMBROL.CFG", {}, 0, 0, false, "ZEMBROL.CFG"},
      {"/10", {}, 10, 0, false, "/10"},
  };
  for (const Case& c : cases) {
    fakes::TestDoor t;
    // IrqNumberOf looks the variable up, not ParseCommandLine, which is given the tail alone.
    t.dos.environment = c.environment;
    tarvel::CommandLine line = tarvel::ParseCommandLine(c.tail);
    EXPECT_EQ(IrqNumberOf(t.door.pc.dos, line), c.irq) << c.tail;
    EXPECT_EQ(line.useFossil, c.fossil) << c.tail;
    EXPECT_EQ(line.local, c.local) << c.tail;
    EXPECT_EQ(line.configFileName, c.config) << c.tail;
  }
}

TEST(EnvironmentTokens, EachReplacedOnceInOrder) {
  fakes::TestDoor t;
  t.dos.environment = {{"PCBDRIVE", "C:"}, {"PCBNODE", "node3"}};
  EXPECT_EQ(
      ReplaceEnvironmentTokens(t.door.pc.dos, "%PCBDRIVE%\\PCB\\PCBOARD.SYS"),
      "C:\\PCB\\PCBOARD.SYS");
  // One search is made for each token, so the second %PCBDRIVE% stays in the path as text.
  EXPECT_EQ(
      ReplaceEnvironmentTokens(t.door.pc.dos, "%PCBDRIVE%\\%PCBDRIVE%\\X"),
      "C:\\%PCBDRIVE%\\X");
  // PCBDIR is not set here, so its token vanishes without an error. %PCBNODE% is replaced although
  // it stands before %PCBDIR% in the path and after it in the table.
  EXPECT_EQ(ReplaceEnvironmentTokens(t.door.pc.dos,
                                     "/BBS/%PCBNODE%/%PCBDIR%DOOR.SYS"),
            "/BBS/node3/DOOR.SYS");
}

// A DOOR.SYS of a remote caller with these download and upload kilobytes.
std::string DoorSys(const std::string& port = "COM1:", int downloads = 100,
                    int uploads = 50) {
  std::vector<std::string> lines(52, "");
  lines[0] = port;
  lines[1] = "38400";
  lines[3] = "1";
  lines[5] = "Y";
  lines[9] = "JOHN DOE";
  lines[18] = "60";
  lines[19] = "GR";
  lines[43] = "14:35";
  // Uploads come first in the file, while the function takes downloads first.
  lines[47] = std::to_string(uploads);
  lines[48] = std::to_string(downloads);
  return fakes::CrLfLines(lines);
}

TEST(StartDoor, RemoteRunReadsTheKitLinesAndOpensTheLink) {
  fakes::TestDoor t;
  t.dos.environment = {{"PCBNODE", "node1"}};
  // Written in small letters but looked for as "node1/DOOR.SYS", so the test also needs the fake
  // disk to find names in any case.
  t.WriteFile("node1/door.sys", DoorSys());
  // The blanks around the four lines check the trimming, and the fifth line stands for the door's
  // own settings.
  t.WriteFile(
      "zembrol.cfg",
      "  %PCBNODE%/door.sys  \r\n My BBS \r\n Joe \r\n Sysop \r\n5\r\n");
  StartDoor(t.door, tarvel::ParseCommandLine("zembrol.cfg /5"));
  const tarvel::DoorState& s = t.door.state;
  // The file name is in capitals but "node1" is not, because the value goes in after the
  // upper-casing.
  EXPECT_EQ(s.DropFilePath, "node1/DOOR.SYS");
  EXPECT_EQ(s.BbsName, "My BBS");
  EXPECT_EQ(s.SysopName, "Joe Sysop");
  EXPECT_EQ(s.DropFileKind, 3);
  EXPECT_EQ(s.UserFirstName, "JOHN");
  EXPECT_EQ(s.LocalMode, 0);
  EXPECT_EQ(s.IrqNumber, 5);
  EXPECT_EQ(t.serial.opens, 1);
  // Without the driver, the IRQ number from "/5" is what Open gets as its status argument.
  EXPECT_EQ(t.serial.openStatus.back(), 5);
  EXPECT_EQ(t.serial.openFossil.back(), 0);
  EXPECT_TRUE(t.door.link.Armed());
  ASSERT_TRUE(t.door.run.config.has_value());
  // The reader has to stand just behind the kit's four lines, or the door would take a wrong line
  // for its first setting.
  EXPECT_EQ(t.door.run.config->ReadLine(0), "5");
  EXPECT_EQ(s.NewLine, "\r\n");
  // The fake clock starts at 10:00: 10 * 60 minutes, and 10 * 3600 seconds for the field below.
  EXPECT_EQ(s.DoorStartMinute, 600);
  EXPECT_EQ(s.LastActivitySeconds, 36000);
}

TEST(StartDoor, LocalModeOpensNoLinkAndPassesTheKitLines) {
  fakes::TestDoor t;
  t.WriteFile("zembrol.cfg", "DOOR.SYS\r\nBBS\r\nA\r\nB\r\n7\r\n");
  StartDoor(t.door, tarvel::ParseCommandLine("zembrol.cfg local"));
  const tarvel::DoorState& s = t.door.state;
  EXPECT_EQ(s.UserName, "SysOp");
  EXPECT_EQ(s.BbsName, "Local");
  EXPECT_EQ(s.TimeLeftMinutes, 999);
  EXPECT_EQ(s.LocalMode, 1);
  EXPECT_EQ(s.DropFileKind, 0);
  EXPECT_EQ(s.LastCallDate, "122493");
  EXPECT_EQ(s.LogonTimeText, "10:00");
  EXPECT_EQ(s.LogonMinute, 600);
  EXPECT_EQ(t.serial.opens, 0);
  EXPECT_FALSE(t.door.link.Armed());
  ASSERT_TRUE(t.door.run.config.has_value());
  EXPECT_EQ(t.door.run.config->ReadItem(0), "7");
}

// The same missing file on a remote run is error 53; here StartDoor returns normally.
TEST(StartDoor, LocalModeWithoutAConfigurationFileLeavesNoneOpen) {
  fakes::TestDoor t;
  StartDoor(t.door, tarvel::ParseCommandLine("missing.cfg LOCAL"));
  EXPECT_FALSE(t.door.run.config.has_value());
}

TEST(StartDoor, FossilThatDoesNotAnswerEndsTheDoor) {
  fakes::TestDoor t;
  t.WriteFile("door.sys", DoorSys());
  t.WriteFile("z.cfg", "DOOR.SYS\r\nBBS\r\nA\r\nB\r\n");
  // Any answer but the driver's signature will do to make OpenSerialPort end the door.
  t.serial.fossilAnswer = 0;
  int code = t.RunToEnd(
      [&] { StartDoor(t.door, tarvel::ParseCommandLine("z.cfg /FD")); });
  EXPECT_EQ(code, 0);
  // The notice goes out through SendText, so it is looked for in what the caller was sent and not
  // just on the local screen.
  EXPECT_NE(t.serial.sent.find("Fossil driver not initialized!"),
            std::string::npos);
  EXPECT_NE(t.serial.sent.find("Thank you for using"), std::string::npos);
  EXPECT_NE(t.journal.Notices().find("Fossil driver not initialized! (/FD "
                                     "names the BBS's connection"),
            std::string::npos)
      << t.journal.Text();
}

// The log's line numbers are the places given to the failing calls: 8 for opening the
// configuration and 9 for reading it. The three-line file fails with 62 at its fourth read. Place
// 30 is neither of these, as that failure comes after the kit's lines, at the drop file.
TEST(StartDoor, FailuresBeforeTheDropFile) {
  struct Case {
    const char* name;
    const char* config;  // nullptr: no file
    const char* tail;
    const char* screen;
    const char* log;  // nullptr: no log line
  } cases[] = {
      {"no name", nullptr, "  ", "No Configuration file has been specified!",
       nullptr},
      {"missing file", nullptr, "nothere.cfg", "File not found",
       "ERROR #  53  in Line 8 "},
      {"three lines", "DOOR.SYS\r\nA\r\nB\r\n", "z.cfg", "Input Past End",
       "ERROR #  62  in Line 9 "},
      {"unknown format", "C:\\PCB\\PCBOARD.BAK\r\nA\r\nB\r\nC\r\n", "z.cfg",
       "Configuration error!  You must specify", nullptr},
      {"missing drop file", "DOOR.SYS\r\nA\r\nB\r\nC\r\n", "z.cfg",
       "File not found", "ERROR #  53  in Line 30 "},
  };
  for (const Case& c : cases) {
    fakes::TestDoor t;
    if (c.config) t.WriteFile("z.cfg", c.config);
    int code = t.RunToEnd(
        [&] { StartDoor(t.door, tarvel::ParseCommandLine(c.tail)); });
    EXPECT_EQ(code, 0) << c.name;
    EXPECT_NE(t.ScreenText().find(c.screen), std::string::npos)
        << c.name << "\n"
        << t.ScreenText();
    std::string log = t.ReadFile("TARVEL.ERR");
    if (c.log) {
      EXPECT_NE(log.find(c.log), std::string::npos) << c.name << ": " << log;
    } else {
      // These two endings are notices and not run-time errors, so nothing may be logged.
      EXPECT_EQ(log, "") << c.name;
    }
    // The link is opened as the last step of StartDoor, so no failure up to the drop file may
    // touch the port.
    EXPECT_EQ(t.serial.opens, 0) << c.name;
  }
}

// The banner serves a sysop at the local screen; the same notice goes to
// the journal and to standard error as one line, for whoever typed the
// command or wrote the script (the host holds it back until a painted
// terminal is given back, and writes it only where the caller cannot read
// it).
TEST(StartDoor, MissingConfigurationNameReachesStandardErrorAndTheScreen) {
  for (bool localScreen : {false, true}) {
    fakes::TestDoor t;
    // The name comes out in small letters as the prefix on standard error.
    t.door.state.ProgramName = "Zembrol";
    t.console.interactive = localScreen;
    int code =
        t.RunToEnd([&] { StartDoor(t.door, tarvel::ParseCommandLine("")); });
    EXPECT_EQ(code, 0) << localScreen;
    EXPECT_EQ(t.dos.standardError,
              "zembrol: No Configuration file has been specified! (the first "
              "word of the command line names the door's configuration "
              "file)\n")
        << localScreen;
    // The journal's text has no program name in front, so it is added before the two are compared.
    EXPECT_EQ("zembrol: " + t.journal.Errors(), t.dos.standardError)
        << localScreen;
    EXPECT_NE(t.ScreenText().find("No Configuration file has been specified!"),
              std::string::npos)
        << localScreen;
    // The 3 seconds of the banner, counted in 18.2 Hz clock ticks.
    EXPECT_NEAR(t.clock.WaitedMs(), 3000, 60) << localScreen;
    EXPECT_FALSE(t.FileExists("TARVEL.ERR")) << localScreen;
  }
}

// The configuration file named here does not exist. That does not show, because the DOS check
// comes before the file is opened.
TEST(StartDoor, OldDosEndsWithTheWriteErrorNotice) {
  fakes::TestDoor t;
  t.dos.major = 2;
  int code =
      t.RunToEnd([&] { StartDoor(t.door, tarvel::ParseCommandLine("z.cfg")); });
  EXPECT_EQ(code, 0);
  // This is not CheckDosVersion's own text; it comes with the EndDoor call that follows it.
  EXPECT_NE(t.ScreenText().find("Error writing System File!!"),
            std::string::npos);
}

TEST(SecondsSinceMidnight, ReadsTheClockText) {
  fakes::TestDoor t({1993, 12, 24, 23, 59, 58, 0});
  // 23 * 3600 + 59 * 60 + 58 = 86398, and the minute is 23 * 60 + 59 = 1439.
  EXPECT_EQ(tarvel::SecondsSinceMidnight(t.door.runClock), 86398);
  EXPECT_EQ(tarvel::ClockMinute(t.door.runClock), 1439);
}

TEST(SecondsSinceMidnight, CountTheTimeThatPassedNotTheStepsOfTheTimeOfDay) {
  fakes::TestDoor t({1993, 12, 24, 23, 59, 58, 0});
  // Daylight saving time ends: the time of day goes back an hour.
  t.clock.StepTimeOfDay(-3600 * 1000);
  // The time of day did go back, while the run's clock below still gives the seconds of 23:59:58.
  EXPECT_EQ(dosio::TimeText(t.clock), "22:59:58");
  EXPECT_EQ(tarvel::SecondsSinceMidnight(t.door.runClock), 86398);
  // Three seconds later the run's clock has passed midnight and counts on.
  t.clock.Advance(3000);
  // 86398 + 3 = 86401, which is 1 second past the 86400 of a day.
  EXPECT_EQ(tarvel::SecondsSinceMidnight(t.door.runClock), 1);
  EXPECT_EQ(tarvel::ClockMinute(t.door.runClock), 0);
  // Ms does not wrap at midnight, unlike the two values above: 86398000 + 3000. Time spans that
  // cross midnight can be taken from it by plain subtraction.
  EXPECT_EQ(t.door.runClock.Ms(), 86401000);
}

}  // namespace
}  // namespace session
