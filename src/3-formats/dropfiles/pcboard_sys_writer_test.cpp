// SPDX-License-Identifier: MIT
// Tests of the PCBOARD.SYS write-back, the hang-up's log-off and the callers
// log.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "caller_session.h"
#include "dropfiles/pcboard_sys.h"
#include "dropfiles/readers.h"
#include "dropfiles/writers.h"
#include "pcboard_test_node.h"
#include "registry/drop_files.h"
#include "session/end_door.h"
#include "tarvel/report_error.h"
#include "test_door.h"

namespace dropfiles {
namespace {

using dropfiles::pcb_test::ErrorLogged;
using dropfiles::pcb_test::LowFirst;
using dropfiles::pcb_test::PcbNode;

// A byte offset, not a record number: records count from 1 and take 400 bytes, so record 3 starts
// at 800 and a field's offset is added to that.
constexpr std::size_t kCallerRecord = 2 * 400;  // record 3 of USERS

// Cuts or pads the text to 62 characters and adds CR LF, so each log record is exactly 64 bytes,
// the unit in which the callers log tests below count.
std::string LogRecord(const std::string& text) {
  std::string record = text;
  record.resize(62, ' ');
  return record + "\r\n";
}

// The tests patch `node` before Read(), so that the state is filled from the patched files, then
// change `s` and call Write().
class WritePcboardSysTest : public dropfiles::pcb_test::StartedNodeTest {
 protected:
  WritePcboardSysTest() : StartedNodeTest("PCBOARD.SYS", WritePcboardSys) {}
};

TEST_F(WritePcboardSysTest, RoundTripChangesNoByte) {
  // Taken before Read(), so a byte changed by the reader would show up as well as one changed by
  // the writer.
  std::vector<std::string> before = node.Snapshot();
  Read();
  EXPECT_EQ(Write(), -1);
  EXPECT_EQ(node.Snapshot(), before);
  EXPECT_FALSE(t.FileExists("TARVEL.ERR"));
}

// The expected files are the bytes from before the run with the changed fields replaced by hand.
// Comparing whole files makes a stray write at any other offset fail the test.
TEST_F(WritePcboardSysTest, WritesWhatTheRunChangedAndNothingElse) {
  // Byte 11 starts as 7 so that the N expected there further down can only have come from the
  // write-back.
  node.Patch("PCBOARD.SYS", 11, "7");
  node.Patch("USERS", kCallerRecord + 87, "930115");
  std::string pcbSys = node.Read("PCBOARD.SYS");
  std::string users = node.Read("USERS");
  Read();
  EXPECT_EQ(s.LastCallDate, "01-15-93");
  s.PrinterOn = -1;       // F3
  s.CallerAlarm = -1;     // F7
  s.SysopNextFlag = "X";  // Alt-X
  s.MinutesLeft = 25;
  s.MinutesUsed = 30;
  s.SecurityLevel = 21;
  s.UserCity = "HOBOKEN, NJ";
  s.LanguageExtension = ".FRE";
  EXPECT_EQ(Write(), -1);

  // Twelve bytes: four two-byte flags at 0 to 7, the X of SysopNextFlag at 8, another flag at 9
  // and 10, and the N at 11 where the 7 stood.
  pcbSys.replace(0, 12, "-1-1-1-1X-1N");  // 9 and 10 stay "-1"
  pcbSys.replace(54, 2, LowFirst(30, 2));
  pcbSys.replace(63, 2, LowFirst(300, 2));  // 307200 bytes as kilobytes
  pcbSys.replace(80, 4, ".FRE");
  // Minutes left are stored low byte first: 25 becomes the bytes 19 00 in hexadecimal.
  pcbSys.replace(109, 2, LowFirst(25, 2));
  EXPECT_EQ(node.Read("PCBOARD.SYS"), pcbSys);
  // The city field is 24 bytes wide, so the 11 characters are followed by 13 blanks that wipe out
  // what a longer old city left there.
  users.replace(kCallerRecord + 25, 24, "HOBOKEN, NJ             ");
  // The security level goes into a single byte: 21 is 15 in hexadecimal.
  users.replace(kCallerRecord + 107, 1, "\x15");
  EXPECT_EQ(node.Read("USERS"), users);  // 930115 again at 87
}

// A level or page length outside 0 to 255 must stop at the nearer end and not wrap: 256 is stored
// as 255 rather than 0, and -1 as 0 rather than 255. Such a value raises no error either, so the
// write still completes.
TEST_F(WritePcboardSysTest, BytesTheUsersFileCannotHoldAreHeldToItsRange) {
  struct Case {
    std::int32_t level;
    std::int16_t pageLength;
    char levelByte;
    char pageByte;
  } cases[] = {{256, 24, '\xFF', '\x18'},
               {-1, -3, '\0', '\0'},
               {255, 300, '\xFF', '\xFF'},
               {1000, 0, '\xFF', '\0'}};
  Read();
  for (const Case& c : cases) {
    s.SecurityLevel = c.level;
    s.PageLength = c.pageLength;
    // Both counters move in every case, so their bytes differ from those of the case before; a
    // write-back that stopped early would leave the old values and be noticed.
    s.TimesOn = static_cast<std::int16_t>(s.TimesOn + 1);
    s.MinutesLeft = static_cast<std::int16_t>(s.MinutesLeft - 1);
    ASSERT_EQ(Write(), -1) << c.level;
    std::string record = node.Read("USERS").substr(kCallerRecord, 400);
    EXPECT_EQ(record[107], c.levelByte) << c.level;
    EXPECT_EQ(record[110], c.pageByte) << c.pageLength;
    // The rest of the write-back took place.
    EXPECT_EQ(record.substr(108, 2), LowFirst(s.TimesOn, 2));
    EXPECT_EQ(node.Read("PCBOARD.SYS").substr(109, 2),
              LowFirst(s.MinutesLeft, 2));
  }
}

// Six blanks are read as an empty LastCallDate. Writing that empty text must put the same six
// blanks back, not a made-up date.
TEST_F(WritePcboardSysTest, ADateThatIsNotYymmddComesBackAsItWas) {
  node.Patch("USERS", kCallerRecord + 87, "      ");
  std::vector<std::string> before = node.Snapshot();
  Read();
  EXPECT_EQ(s.LastCallDate, "");
  EXPECT_EQ(Write(), -1);
  EXPECT_EQ(node.Snapshot(), before);
}

// A last-call date that holds no yymmdd is shown as PCBoard wrote it and
// its six bytes come back untouched, blanks where they stood; a date the
// run changes goes back as yymmdd.
TEST(WritePcboardSysDates, LastCallThatIsNoDateKeepsItsBytes) {
  // `stored` is the raw six bytes of the field and `shown` the text in LastCallDate. Leading
  // blanks are dropped for showing, so "0115" alone no longer tells where the blanks stood, yet
  // they must return.
  struct Case {
    const char* stored;
    const char* shown;
  } cases[] = {{"  0115", "0115"},
               {"NEVER!", "NEVER!"},
               {"93 115", "93 115"},
               {"931223", "12-23-93"}};
  for (const Case& c : cases) {
    // A new door and node for each case, because the second write below changes the users file.
    fakes::TestDoor t;
    PcbNode node(t);
    node.Patch("USERS", kCallerRecord + 87, c.stored);
    std::vector<std::string> before = node.Snapshot();
    fakes::StartOnDropFile(t, "PCBOARD\\PCBOARD.SYS");
    tarvel::DoorState& s = t.door.state;
    EXPECT_EQ(s.LastCallDate, c.shown) << c.stored;
    ASSERT_EQ(t.RunToEnd([&] { WritePcboardSys(t.door); }), -1);
    EXPECT_EQ(node.Snapshot(), before) << c.stored;

    // The second write follows an unchanged one in the same run: keeping the old bytes must depend
    // on the date being unchanged, not on the stored bytes having been no date.
    s.LastCallDate = "01-15-25";
    ASSERT_EQ(t.RunToEnd([&] { WritePcboardSys(t.door); }), -1);
    EXPECT_EQ(node.Read("USERS").substr(kCallerRecord + 87, 6), "250115");
  }
}

// The PCBoard spelling of a path inside the scratch folder: C:, then the
// folder with backslashes.
std::string DosPath(const std::filesystem::path& folder,
                    const std::string& rest) {
  // The loop runs over the joined text, so a folder /tmp/x with \PCB\CALLER gives
  // C:\tmp\x\PCB\CALLER.
  std::string path = "C:" + folder.string() + rest;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

TEST_F(WritePcboardSysTest, HangUpOnNode2LogsOffAndTheNextRunEndsAtOnce) {
  node.Patch("PCBOARD.SYS", 111, "\x02");
  node.SetPcbDatLine(30, DosPath(t.Folder(), "\\PCB\\CALLER"));
  std::string earlier = LogRecord("12-24-93 (09:42) (2) ARTHUR DENT");
  t.WriteFile("pcb/caller2", earlier);  // found whatever its case
  std::string users = node.Read("USERS");
  Read();
  EXPECT_EQ(s.NodeNumber, 2);
  s.MinutesUsed = 17;
  // Ending the door with "G" ends the run with code 62, unlike the direct calls of the writer,
  // which come back and give -1.
  EXPECT_EQ(t.RunToEnd([&] { session::EndDoor(t.door, "G"); }), 62);

  // The nine leading bytes and 119 blanks make up 128 bytes, so the log-off clears the caller's
  // data and keeps the file's length.
  EXPECT_EQ(node.Read("PCBOARD.SYS"), "-1 0-1 0 " + std::string(119, ' '));
  EXPECT_EQ(
      t.ReadFile("pcb/caller2"),
      earlier + LogRecord("      Logged off from (Zembrol)") +
          LogRecord("      Minutes Used: 17") +
          LogRecord("12-24-93 (10:00) (2) MARY JANE WATSON Off Normally") +
          LogRecord(std::string(62, '*')));
  // The records went into the existing lower-case file; a second file under another spelling would
  // make the count 2.
  EXPECT_EQ(t.FileNames("pcb").size(), 1u);
  EXPECT_EQ(node.Read("USERS"), users);
  EXPECT_EQ(t.serial.dtr, (std::vector<int>{0, 1}));

  // The next door on this node finds no caller on line.
  std::vector<std::string> after = node.Snapshot();
  std::string log = t.ReadFile("pcb/caller2");
  // A fresh state stands for a newly started program: nothing but the path is carried over, so the
  // early end must come from what the files hold.
  s = tarvel::DoorState{};
  s.DropFilePath = "PCBOARD\\PCBOARD.SYS";
  EXPECT_EQ(t.RunToEnd([&] { registry::SelectDropFile(t.door); }), 0);
  EXPECT_FALSE(t.FileExists("TARVEL.ERR"));
  EXPECT_EQ(node.Snapshot(), after);
  EXPECT_EQ(t.ReadFile("pcb/caller2"), log);
}

// New records start at the last multiple of 64 bytes. Of a 74-byte log the first 64 are kept and
// the 10 left over are overwritten, so the result is 64 + 4 * 64 = 320 bytes. A missing log is
// created with the four records alone.
TEST_F(WritePcboardSysTest, CallersLogRecordsFollowTheLastWholeRecord) {
  struct Case {
    const char* what;
    std::optional<std::string> log;  // the log before; none: missing
    std::size_t keptBytes;           // of the old log, before the new records
  } cases[] = {{"missing", std::nullopt, 0},
               {"whole records", std::string(128, 'r'), 128},
               {"a cut-off record", std::string(64 + 10, 'r'), 64}};
  for (const Case& c : cases) {
    fakes::TestDoor u;
    PcbNode n(u);
    if (c.log)
      n.Write("CALLER1", *c.log);
    else
      n.Remove("CALLER1");
    fakes::StartOnDropFile(u, "PCBOARD\\PCBOARD.SYS");
    // A precondition: a local caller's log-off writes nothing to the log, so the case would prove
    // nothing in local mode.
    ASSERT_EQ(u.door.state.LocalMode, 0);
    u.door.state.HangUpRequested = 1;
    ASSERT_EQ(u.RunToEnd([&] { WritePcboardSys(u.door); }), -1) << c.what;
    std::string log = n.Read("CALLER1");
    ASSERT_EQ(log.size(), c.keptBytes + 4 * 64) << c.what;
    EXPECT_EQ(log.substr(0, c.keptBytes),
              c.log.value_or("").substr(0, c.keptBytes));
    EXPECT_EQ(log.substr(c.keptBytes, 64),
              LogRecord("      Logged off from (Zembrol)"))
        << c.what;
  }
}

// The log-off has two parts, and only the clearing of PCBOARD.SYS applies to a local caller. The N
// of SysopNextFlag outlives the clearing at byte 8.
TEST_F(WritePcboardSysTest, LocalHangUpBlanksPcboardSysButLogsNothing) {
  node.Patch("PCBOARD.SYS", 18, "LOCAL");
  std::string log = node.Read("CALLER1");
  Read();
  ASSERT_EQ(s.LocalMode, 1);
  s.HangUpRequested = 1;
  s.SysopNextFlag = "N";
  EXPECT_EQ(Write(), -1);
  EXPECT_EQ(node.Read("PCBOARD.SYS"), "-1 0-1 0N" + std::string(119, ' '));
  EXPECT_EQ(node.Read("CALLER1"), log);
}

// A failure found before the first write leaves every file as it was.
TEST(WritePcboardSysFailures, NothingIsHalfWritten) {
  dropfiles::pcb_test::ExpectWritesReported(
      "PCBOARD.SYS", WritePcboardSys,
      {
          {"users file cut before the record",
           [](auto&, PcbNode& n) {
             // Record 3 would start at byte 800, exactly the end of the cut file, so there is no
             // such record: error 63.
             n.Write("USERS", n.Read("USERS").substr(0, 800));
           },
           63, 52},
          {"users file cut inside the record",
           [](auto&, PcbNode& n) {
             // With 900 bytes the record starts at 800 but should end at 1200, so it is cut short:
             // error 62 instead of 63.
             n.Write("USERS", n.Read("USERS").substr(0, 900));
           },
           62, 52},
          {"record number 0",
           [](fakes::TestDoor& t, auto&) { t.door.state.UserRecordNumber = 0; },
           63, 52},
          {"PCBOARD.SYS gone",
           [](auto&, PcbNode& n) { n.Remove("PCBOARD.SYS"); }, 53, 50},
          {"download kilobytes past 16 bits",
           [](fakes::TestDoor& t, auto&) {
             // 40000 kilobytes exceed 32767, the top of a signed 16-bit number, and must be
             // reported as an overflow, error 6, rather than stored as a wrong amount.
             t.door.state.DownloadBytesAllowed = 40000 * 1024;
           },
           6, 50},
          // The users file's record is the first write.
          {"disk full for the users file",
           [](fakes::TestDoor& t, auto&) {
             t.disk.Plant({.path = t.door.state.UsersFilePath, .after = true});
           },
           61, 52},
          {"callers log in a missing folder",
           [](fakes::TestDoor& t, auto&) {
             t.door.state.CallerLogPath = "NOWHERE\\CALLER";
           },
           53, 53, true},
          {"callers log on a full disk",
           [](fakes::TestDoor& t, auto&) {
             t.disk.Plant({.path = CallerLogName(t.door), .after = true});
           },
           61, 53, true},
      });
}

}  // namespace
}  // namespace dropfiles
