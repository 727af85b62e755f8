// SPDX-License-Identifier: MIT
// Tests of the PCBOARD.SYS reader.
#include "dropfiles/pcboard_sys.h"

#include <gtest/gtest.h>

#include <functional>

#include "dropfiles/readers.h"
#include "pcboard_test_node.h"
#include "registry/drop_files.h"
#include "test_door.h"

namespace dropfiles {

using tarvel::SplitLines;

namespace {

using pcb_test::ErrorLogged;
using pcb_test::LowFirst;

// Gives each test a fresh door and a sample PCBoard node on its disk. A test patches the node's
// files first, then calls Select and looks at the state.
class PcboardSysTest : public ::testing::Test {
 protected:
  PcboardSysTest() { s.DropFilePath = "PCBOARD\\PCBOARD.SYS"; }
  // Runs the selection as start-up does: -1 when the reader returned.
  int Select() {
    return t.RunToEnd([&] { registry::SelectDropFile(t.door); });
  }
  // The declaration order matters: node and s are both initialised from t, so t must stand first.
  fakes::TestDoor t;
  pcb_test::PcbNode node{t};
  tarvel::DoorState& s = t.door.state;
};

// Goes through the whole chain: record number 3 in PCBOARD.SYS and the path in PCBOARD.DAT lead to
// the third record of the users file.
TEST_F(PcboardSysTest, ReadsTheCallerFromPcboardSysAndTheUsersFile) {
  ASSERT_EQ(Select(), -1);
  // The bare number instead of kPcboardSys, so that renumbering the constant would show up here.
  EXPECT_EQ(s.DropFileKind, 1);
  // PCBOARD.SYS
  EXPECT_EQ(s.LocalDisplay, -1);
  EXPECT_EQ(s.PrinterOn, 0);
  EXPECT_EQ(s.PageBell, -1);
  EXPECT_EQ(s.CallerAlarm, 0);
  EXPECT_EQ(s.SysopNextFlag, " ");
  // The one yes/no field whose yes is 1 and not -1.
  EXPECT_EQ(s.ErrorCorrecting, 1);
  EXPECT_EQ(s.GraphicsText, "Y");
  EXPECT_EQ(s.GraphicsMode, -1);
  EXPECT_EQ(s.NodeChatFlag, "A");
  EXPECT_EQ(s.DteRate, "38400");
  EXPECT_EQ(s.BaudRate, "14400");
  EXPECT_EQ(s.UserRecordNumber, 3);
  EXPECT_EQ(s.IsSysop, 0);
  EXPECT_EQ(s.UserFirstName, "MARY");
  EXPECT_EQ(s.UserPassword, "TULIP");
  EXPECT_EQ(s.LogonMinute, 582);
  EXPECT_EQ(s.MinutesUsed, 18);
  EXPECT_EQ(s.LogonTimeText, "09:42");
  EXPECT_EQ(s.TimeAllowedMinutes, 60);
  EXPECT_EQ(s.DownloadBytesAllowed, 300 * 1024);
  // The conference is a raw byte kept as a one-character text, here the byte 3, not the digit "3".
  EXPECT_EQ(s.ConferenceExitedFrom, "\x03");
  // Four blanks, not an empty text: the reader does not trim this field.
  EXPECT_EQ(s.LanguageExtension, "    ");
  EXPECT_EQ(s.UserName, "MARY JANE WATSON");
  // Agrees with 60 allowed less 18 used, yet it is read from its own field and not worked out.
  EXPECT_EQ(s.TimeLeftMinutes, 42);
  EXPECT_EQ(s.NodeNumber, 1);
  EXPECT_EQ(s.ComPort, 2);
  // PCBOARD.DAT
  EXPECT_EQ(s.PcbDatPath, "PCBOARD\\PCBOARD.DAT");
  EXPECT_EQ(s.UsersFilePath, "PCBOARD\\USERS");
  EXPECT_EQ(s.CallerLogPath, "PCBOARD\\CALLER");
  // The users file, record 3
  EXPECT_EQ(s.UserCity, "NEW YORK, NY");
  EXPECT_EQ(s.DataPhone, "212-555-0199");
  EXPECT_EQ(s.HomePhone, "212-555-0142");
  // The date is turned round for the door, while LastNewFilesScan and ExpirationDate below keep
  // the file's yymmdd.
  EXPECT_EQ(s.LastCallDate, "12-23-93");
  EXPECT_EQ(s.ExpertMode, "N");
  EXPECT_EQ(s.DefaultProtocol, "Z");
  EXPECT_EQ(s.LastNewFilesScan, "931201");
  EXPECT_EQ(s.SecurityLevel, 20);
  EXPECT_EQ(s.TimesOn, 57);
  EXPECT_EQ(s.PageLength, 23);
  EXPECT_EQ(s.UploadCount, 12);
  EXPECT_EQ(s.DownloadCount, 48);
  // The text is 25 characters long; five blanks fill the 30 of its field and are kept.
  EXPECT_EQ(s.UserComment, "Likes old text adventures     ");
  EXPECT_EQ(s.MinutesUsedToday, 25);
  EXPECT_EQ(s.ExpirationDate, "941231");
}

TEST_F(PcboardSysTest, FieldConversions) {
  // Eight characters cover the four two-character flags in a row: "-1", " 0", " 0" and "-1".
  node.Patch("PCBOARD.SYS", 0, "-1 0 0-1");
  // Neither "Y" nor "N", to show that only "Y" turns graphics on.
  node.Patch("PCBOARD.SYS", 11, "7");
  node.Patch("PCBOARD.SYS", 18, "Local");
  // Record number 1, low byte first, which moves the caller to the sysop's record and must set
  // IsSysop.
  node.Patch("PCBOARD.SYS", 23, LowFirst(1, 2));
  node.Patch("PCBOARD.SYS", 125, "0");
  // Record 1 is the sysop's: a last call of 15 January 1993, counters
  // stored as unsigned 16-bit numbers.
  node.Patch("USERS", 87, "930115");
  // Offset 111 is counted from the start of the file and so falls in record 1. The four bytes fill
  // the upload count and the download count that follows it at 113.
  node.Patch("USERS", 111, LowFirst(40000, 2) + LowFirst(65535, 2));
  ASSERT_EQ(Select(), -1);
  EXPECT_EQ(s.LocalDisplay, -1);
  EXPECT_EQ(s.PrinterOn, 0);
  EXPECT_EQ(s.PageBell, 0);
  EXPECT_EQ(s.CallerAlarm, -1);
  EXPECT_EQ(s.GraphicsText, "N");
  EXPECT_EQ(s.GraphicsMode, 0);
  EXPECT_EQ(s.BaudRate, "LOCAL");
  EXPECT_EQ(s.IsSysop, 1);
  EXPECT_EQ(s.ComPort, 0);
  EXPECT_EQ(s.UserCity, "HOBOKEN, NJ");  // the sysop's record
  EXPECT_EQ(s.SecurityLevel, 110);
  EXPECT_EQ(s.LastCallDate, "01-15-93");
  // The same 16 bits read as signed: -25536 for 40000, and -1 for 65535 below.
  EXPECT_EQ(s.UploadCount, 40000 - 65536);
  EXPECT_EQ(s.DownloadCount, -1);
}

// The config is given a value first, so that finding none after the run proves that the reader
// dropped it.
TEST_F(PcboardSysTest, EmptyConnectSpeedEndsAtOnceAndSilently) {
  t.door.run.config.emplace("");
  node.Patch("PCBOARD.SYS", 18, "     ");
  // Taken after the patch and before the run, so the comparison at the end shows only what the run
  // itself wrote.
  std::vector<std::string> before = node.Snapshot();
  // An exit code of 0, not the -1 of a reader that returned: the program ended inside the reader.
  EXPECT_EQ(Select(), 0);
  EXPECT_FALSE(t.door.run.config.has_value());
  EXPECT_FALSE(t.FileExists("TARVEL.ERR"));
  EXPECT_EQ(t.video.Bells(), 0);
  EXPECT_EQ(t.clock.WaitedMs(), 0);
  EXPECT_EQ(node.Snapshot(), before);
}

// A broken node is reported by the drop-file module's trap, with the
// number of the error and the place, and ends the run with exit code 0.
TEST(PcboardSysFailures, EachIsAClearReport) {
  // Each case breaks one thing in a good node and names the error number and the place expected:
  // 53 for a missing file, 62 for input past the end, 63 for a bad record number. Places 50, 51
  // and 52 are PCBOARD.SYS, PCBOARD.DAT and the users file.
  pcb_test::ExpectReadsReported(
      "PCBOARD.SYS",
      {
          {"no PCBOARD.SYS", [](auto&, auto& n) { n.Remove("PCBOARD.SYS"); },
           53, 50},
          {"short PCBOARD.SYS",
           [](auto&, auto& n) {
             // One byte short of the 128-byte record.
             n.Write("PCBOARD.SYS", n.Read("PCBOARD.SYS").substr(0, 127));
           },
           62, 50},
          {"no PCBOARD.DAT", [](auto&, auto& n) { n.Remove("PCBOARD.DAT"); },
           53, 51},
          {"PCBOARD.DAT of 77 lines",
           [](auto&, auto& n) {
             std::vector<std::string> lines = SplitLines(n.Read("PCBOARD.DAT"));
             lines.resize(77);
             n.Write("PCBOARD.DAT", fakes::CrLfLines(lines));
           },
           62, 51},
          {"no users file", [](auto&, auto& n) { n.Remove("USERS"); }, 53, 52},
          {"record number 0",
           [](auto&, auto& n) { n.Patch("PCBOARD.SYS", 23, LowFirst(0, 2)); },
           63, 52},
          {"record number -3",
           [](auto&, auto& n) { n.Patch("PCBOARD.SYS", 23, LowFirst(-3, 2)); },
           63, 52},
          {"record past the end",
           [](auto&, auto& n) { n.Patch("PCBOARD.SYS", 23, LowFirst(6, 2)); },
           63, 52},
          {"record cut short",
           [](auto&, auto& n) {
             // Record 3 covers bytes 800 to 1199, so 300 of its 400 bytes are left. That is a cut
             // record (62), not a record number out of range (63).
             n.Write("USERS", n.Read("USERS").substr(0, 1100));
           },
           62, 52},
      });
}

// For PCBOARD.SYS the last 3 characters are replaced, for USERS.SYS the last 9, which is the whole
// file name. A PCBDAT that is set wins over both, and an empty one counts as unset.
TEST(PcbDat, WhereItIsFound) {
  struct Case {
    int kind;
    const char* dropFile;
    const char* environment;  // PCBDAT, or nullptr when unset
    const char* found;
  } cases[] = {
      {kPcboardSys, "C:\\PCB\\PCBOARD.SYS", nullptr, "C:\\PCB\\PCBOARD.DAT"},
      {kUsersSys, "C:\\PCB\\USERS.SYS", nullptr, "C:\\PCB\\PCBOARD.DAT"},
      {kPcboardSys, "C:\\PCB\\PCBOARD.SYS", "", "C:\\PCB\\PCBOARD.DAT"},
      {kUsersSys, "C:\\PCB\\USERS.SYS", "D:\\NODE2\\PCBOARD.DAT",
       "D:\\NODE2\\PCBOARD.DAT"},
  };
  for (const Case& c : cases) {
    fakes::TestDoor t;
    t.door.state.DropFileKind = static_cast<std::int16_t>(c.kind);
    t.door.state.DropFilePath = c.dropFile;
    if (c.environment) t.dos.environment["PCBDAT"] = c.environment;
    try {
      // PcbDatPath is set before the file is opened, so it can still be checked after the error.
      ReadPcbDat(t.door);
    } catch (const tarvel::RunTimeError& error) {
      EXPECT_EQ(error.number, 53);  // there is no such file here
    }
    EXPECT_EQ(t.door.state.PcbDatPath, c.found) << c.dropFile;
  }
}

// Only a blank flag is changed to "X"; an "N" already there stays. The setting is compared as a
// number, so " -1 " with blanks around it counts as -1.
TEST(PcbDat, TakesPathsAsWrittenAndTheExitToDosSetting) {
  struct Case {
    const char* line78;
    const char* flagBefore;
    const char* flagAfter;
  } cases[] = {{"-1", " ", "X"},
               {"-1", "N", "N"},
               {"0", " ", " "},
               {" -1 ", " ", "X"},
               {"1", " ", " "}};
  for (const Case& c : cases) {
    fakes::TestDoor t;
    pcb_test::PcbNode node(t);
    // The blanks at both ends must survive, since the reader does not trim the paths.
    node.SetPcbDatLine(29, " C:\\pcb\\main\\Users ");
    node.SetPcbDatLine(78, c.line78);
    tarvel::DoorState& s = t.door.state;
    s.DropFileKind = dropfiles::kPcboardSys;
    s.DropFilePath = "PCBOARD\\PCBOARD.SYS";
    // ReadPcbDat is called directly, without PCBOARD.SYS being read, so the flag from the table is
    // the one it sees.
    s.SysopNextFlag = c.flagBefore;
    ReadPcbDat(t.door);
    EXPECT_EQ(s.UsersFilePath, " C:\\pcb\\main\\Users ");
    EXPECT_EQ(s.CallerLogPath, "PCBOARD\\CALLER");
    EXPECT_EQ(s.SysopNextFlag, c.flagAfter) << c.line78 << c.flagBefore;
  }
}

// The file is read only up to its line 78: that line may be the file's
// last, with any line end or none, and a Ctrl-Z may end the file after it.
TEST(PcbDat, ReadsAFileThatEndsAtItsLine78) {
  // The last ending is one literal in two pieces, so that the escape \x1a
  // ends before the next \r.
  const char* endings[] = {"\r\n", "\n", "\r", "",
                           ("\r\n\x1a"
                            "\r\nignored\r\n")};
  for (const char* ending : endings) {
    fakes::TestDoor t;
    pcb_test::PcbNode node(t);
    node.SetPcbDatLine(78, "-1");
    std::vector<std::string> lines = SplitLines(node.Read("PCBOARD.DAT"));
    lines.resize(78);
    std::string bytes;
    for (std::size_t i = 0; i < lines.size(); ++i)
      bytes += lines[i] + (i + 1 < lines.size() ? "\r\n" : ending);
    node.Write("PCBOARD.DAT", bytes);
    tarvel::DoorState& s = t.door.state;
    s.DropFileKind = dropfiles::kPcboardSys;
    s.DropFilePath = "PCBOARD\\PCBOARD.SYS";
    s.SysopNextFlag = " ";
    ASSERT_NO_THROW(ReadPcbDat(t.door)) << ending;
    EXPECT_EQ(s.UsersFilePath, "PCBOARD\\USERS") << ending;
    EXPECT_EQ(s.CallerLogPath, "PCBOARD\\CALLER") << ending;
    EXPECT_EQ(s.SysopNextFlag, "X") << ending;
  }
}

}  // namespace
}  // namespace dropfiles
