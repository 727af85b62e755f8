// SPDX-License-Identifier: MIT
// Tests of the USERS.SYS reader.
#include "dropfiles/users_sys.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>

#include "dropfiles/readers.h"
#include "dropfiles/writers.h"
#include "pcboard_test_node.h"
#include "registry/drop_files.h"
#include "test_door.h"

namespace dropfiles {

using tarvel::PrintForm;

namespace {

using pcb_test::ErrorLogged;
using pcb_test::LowFirst;

// 1 March and 29 February 1992 share a number: 33603 + 1 + 59 and 33603 + 29 + 31 are both 33663.
// Month 13 adds no month days, so 1993 gives 33968 + 1. The 1989 case lies just below 32767 and
// the later ones above it, where a signed 16-bit field would no longer do.
TEST(PcbDayNumber, CountsFromTheStartOf1900WithoutLeapDays) {
  struct Case {
    int year, month, day;
    std::int32_t number;
  } cases[] = {
      {1993, 1, 15, 33983},  {1992, 3, 1, 33663},  {1992, 2, 29, 33663},
      {1900, 1, 1, 1},       {1900, 0, 0, 0},      {1989, 9, 15, 32765},
      {1994, 12, 31, 34698}, {1993, 13, 1, 33969}, {2026, 6, 15, 46187},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PcbDayNumber(c.year, c.month, c.day), c.number)
        << c.year << "-" << c.month << "-" << c.day;
  EXPECT_EQ(YymmddDayNumber("930115"), 33983);
  EXPECT_EQ(YymmddDayNumber("000000"), 0);
  EXPECT_EQ(YymmddDayNumber("      "), 0);
  EXPECT_EQ(YymmddDayNumber(""), 0);

  // With the clock set to 15 January 1993, the way through the date text must give the same number
  // as the direct call above.
  fakes::TestDoor t({1993, 1, 15, 10, 0, 0, 0});
  EXPECT_EQ(TodayDayNumber(t.door.pc.clock), 33983);
}

// A two-digit year below 80 is 2000 + yy: an expiration at the end of 2025
// is not taken back to 1925. A text that holds no date has day 0.
TEST(PcbDayNumber, TwoDigitYearsPivotAt80) {
  struct Case {
    const char* yymmdd;
    int year, month, day;
  } cases[] = {{"251231", 2025, 12, 31}, {"000101", 2000, 1, 1},
               {"790615", 2079, 6, 15},  {"800101", 1980, 1, 1},
               {"991231", 1999, 12, 31}, {"930115", 1993, 1, 15}};
  // Both sides share one formula, so this loop tests the choice of century and the split of the
  // text, not the day count itself.
  for (const Case& c : cases)
    EXPECT_EQ(YymmddDayNumber(c.yymmdd), PcbDayNumber(c.year, c.month, c.day))
        << c.yymmdd;
  // An absolute value to back the loop: 45656 + 31 + 334.
  EXPECT_EQ(YymmddDayNumber("251231"), 46021);
  // "NEVER " has the right length but no digits, "991300" has month 13, "990100" has day 0, and
  // the last two are one digit short and one too long.
  for (const char* noDate : {"000000", "      ", "", "NEVER ", "991300",
                             "990100", "25123", "2512310"})
    EXPECT_EQ(YymmddDayNumber(noDate), 0) << '"' << noDate << '"';
}

// The order of the members matters: node is built on t and s refers into it, so t must be declared
// first.
class UsersSysTest : public ::testing::Test {
 protected:
  UsersSysTest() { s.DropFilePath = "PCBOARD\\USERS.SYS"; }
  // The result is -1 when the reader returns normally, and the exit code when the program is ended
  // on the way.
  int Select() {
    return t.RunToEnd([&] { registry::SelectDropFile(t.door); });
  }
  fakes::TestDoor t;
  pcb_test::PcbNode node{t};
  tarvel::DoorState& s = t.door.state;
};

TEST_F(UsersSysTest, ReadsUsersSysAndWhatItLacksFromTheOtherTwo) {
  // PCBOARD.SYS names someone else: the name, password and minutes used
  // come from USERS.SYS and the drop file's own values are not read.
  node.Patch("PCBOARD.SYS", 40, "OTHER       ");
  node.Patch("PCBOARD.SYS", 54, LowFirst(99, 2));
  node.Patch("PCBOARD.SYS", 84, "SOMEONE ELSE");
  ASSERT_EQ(Select(), -1);
  EXPECT_EQ(s.DropFileKind, 2);
  EXPECT_EQ(s.PcbDatPath, "PCBOARD\\PCBOARD.DAT");
  // From PCBOARD.SYS
  EXPECT_EQ(s.BaudRate, "14400");
  EXPECT_EQ(s.DteRate, "38400");
  EXPECT_EQ(s.LocalDisplay, -1);
  EXPECT_EQ(s.PageBell, -1);
  EXPECT_EQ(s.UserRecordNumber, 3);
  EXPECT_EQ(s.UserFirstName, "MARY");
  // This is 300 * 1024: the state counts bytes, while PCBOARD.SYS holds whole kilobytes.
  EXPECT_EQ(s.DownloadBytesAllowed, 307200);
  EXPECT_EQ(s.TimeLeftMinutes, 42);
  EXPECT_EQ(s.NodeNumber, 1);
  EXPECT_EQ(s.ComPort, 2);
  EXPECT_EQ(s.MinutesUsed, 0);
  EXPECT_EQ(s.LanguageExtension, "");
  // From the users file
  EXPECT_EQ(s.LastCallDate, "12-23-93");
  EXPECT_EQ(s.LastNewFilesScan, "931201");
  EXPECT_EQ(s.ExpirationDate, "941231");
  // From USERS.SYS
  EXPECT_EQ(s.UserName, "MARY JANE WATSON");
  EXPECT_EQ(s.UserCity, "NEW YORK, NY");
  EXPECT_EQ(s.UserPassword, "TULIP");
  EXPECT_EQ(s.DataPhone, "212-555-0199");
  EXPECT_EQ(s.HomePhone, "212-555-0142");
  EXPECT_EQ(s.ExpertMode, "N");
  EXPECT_EQ(s.DefaultProtocol, "Z");
  EXPECT_EQ(s.SecurityLevel, 20);
  EXPECT_EQ(s.TimesOn, 57);
  EXPECT_EQ(s.PageLength, 23);
  EXPECT_EQ(s.UploadCount, 12);
  EXPECT_EQ(s.DownloadCount, 48);
  EXPECT_EQ(s.DailyDownloadBytes, 102400);
  EXPECT_EQ(s.UserComment, "Likes old text adventures");
  EXPECT_EQ(s.MinutesUsedToday, 25);
  EXPECT_EQ(s.LastConference, 3);
  EXPECT_EQ(s.TotalDownloadBytes, 2457600);
  EXPECT_EQ(s.TotalUploadBytes, 614400);
  EXPECT_EQ(s.DeleteFlag, 0);
  EXPECT_EQ(s.MessagesRead, 1287);
  EXPECT_EQ(s.MessagesLeft, 311);
}

TEST_F(UsersSysTest, NamesExpertByteAndCounters) {
  // The explicit length 11 is needed because a plain C string would end at the first NUL. With the
  // 15 NULs the patch fills the 26 bytes of the name field. The NULs inside the name are read as
  // blanks and those at the end are dropped.
  node.Patch("USERS.SYS", 40,
             std::string("JOHN DOE\0\0X", 11) + std::string(15, '\0'));
  node.Patch("USERS.SYS", 145, LowFirst(-5, 2));
  node.Patch("USERS.SYS", 250, LowFirst(70000, 4));
  struct Case {
    std::uint8_t expert;
    const char* mode;
  } cases[] = {{1, "Y"}, {0, "N"}, {2, "N"}, {'Y', "N"}};
  // Each round changes only the expert byte and reads all the files again, so the checks after the
  // loop see the state of the fourth read.
  for (const Case& c : cases) {
    node.Patch("USERS.SYS", 140, std::string(1, static_cast<char>(c.expert)));
    ASSERT_EQ(Select(), -1);
    EXPECT_EQ(s.ExpertMode, c.mode) << int{c.expert};
  }
  EXPECT_EQ(s.UserName, "JOHN DOE  X");
  EXPECT_EQ(s.SecurityLevel, -5);
  EXPECT_EQ(s.MessagesRead, 70000 - 65536);  // the low 16 bits
}

// 127 bytes is one short of a whole record, so the size check must refuse it just as it does the
// missing and the empty file.
TEST_F(UsersSysTest, MissingOrShortPcboardSysIsANoticeWithoutLog) {
  struct Case {
    const char* what;
    std::size_t keep;  // bytes of PCBOARD.SYS kept, or npos to delete it
    bool key;          // the sysop presses a key during the wait
  } cases[] = {{"missing", std::string::npos, false},
               {"127 bytes", 127, false},
               {"empty", 0, true}};
  for (const Case& c : cases) {
    fakes::TestDoor u;
    pcb_test::PcbNode n(u);
    if (c.keep == std::string::npos)
      n.Remove("PCBOARD.SYS");
    else
      n.Write("PCBOARD.SYS", n.Read("PCBOARD.SYS").substr(0, c.keep));
    // The snapshot is taken after the file is cut or removed, so the comparison at the end shows
    // what the run itself wrote, which must be nothing.
    std::vector<std::string> before = n.Snapshot();
    // The key falls 1.5 seconds into the 4-second wait, so the run must end before 2 seconds have
    // passed; without a key it must wait nearly the full time.
    if (c.key) u.console.Key("x", u.clock.SteadyMs() + 1500);
    u.door.state.DropFilePath = "PCBOARD\\USERS.SYS";
    // The notice is printed where the cursor stands. Column 10 is index 9 of the row, and the text
    // is 25 characters long.
    u.video.Locate(5, 10);
    EXPECT_EQ(u.RunToEnd([&] { registry::SelectDropFile(u.door); }), 0)
        << c.what;
    EXPECT_EQ(u.ScreenRow(5).substr(9, 25), "Error reading PCBOARD.SYS")
        << c.what;
    EXPECT_EQ(u.video.Bells(), 1);
    if (c.key)
      EXPECT_LT(u.clock.WaitedMs(), 2000) << c.what;
    else
      EXPECT_GE(u.clock.WaitedMs(), 3900) << c.what;
    EXPECT_FALSE(u.FileExists("TARVEL.ERR")) << c.what;
    EXPECT_EQ(n.Snapshot(), before) << c.what;
  }
}

// Blanks from byte 9 to 127 are what a hang-up exit leaves behind. The file keeps its full size,
// so it passes the size check, and the run ends later without the bell of the notice.
TEST_F(UsersSysTest, EmptyConnectSpeedEndsAtOnceAndSilently) {
  node.Patch("PCBOARD.SYS", 9, std::string(119, ' '));
  EXPECT_EQ(Select(), 0);
  EXPECT_FALSE(t.FileExists("TARVEL.ERR"));
  EXPECT_EQ(t.video.Bells(), 0);
}

// Each row gives the damage, then the error number and the place expected in the report. 53 is a
// missing file, 62 a short one, and 63 a record number past the end of the users file.
TEST(UsersSysFailures, EachIsAClearReport) {
  pcb_test::ExpectReadsReported(
      "USERS.SYS",
      {
          {"no USERS.SYS", [](auto&, auto& n) { n.Remove("USERS.SYS"); }, 53,
           60},
          {"short USERS.SYS",
           [](auto&, auto& n) {
             // One byte less than the 258 of a record.
             n.Write("USERS.SYS", n.Read("USERS.SYS").substr(0, 257));
           },
           62, 60},
          {"no PCBOARD.DAT", [](auto&, auto& n) { n.Remove("PCBOARD.DAT"); },
           53, 51},
          {"record past the end",
           [](auto&, auto& n) { n.Patch("PCBOARD.SYS", 23, LowFirst(9, 2)); },
           63, 52},
      });
}

// Every truncation of each file of the node, and files with bytes gone
// wrong, through the USERS.SYS reader (which reads all four): the door reads
// the node and can write it back, or ends in the PCBOARD.SYS notice, or in
// a run-time error report; never a crash.
TEST(UsersSysRobustness, TruncatedOrCorruptFilesEndCleanly) {
  const std::set<int> expectedErrors = {53, 62, 63};
  auto run = [&](const std::string& name, const std::string& bytes,
                 const std::string& what) {
    fakes::TestDoor t;
    pcb_test::PcbNode node(t);
    // Only the named file is replaced; the others keep their good fixture bytes, so a failure
    // points at one file.
    node.Write(name, bytes);
    t.door.state.DropFilePath = "PCBOARD\\USERS.SYS";
    int code = t.RunToEnd([&] { registry::SelectDropFile(t.door); });
    if (code == -1) {
      // The write-back stores MinutesLeft. Only the reader has run here, so the test has to set
      // it.
      t.door.state.MinutesLeft = t.door.state.TimeLeftMinutes;
      code = t.RunToEnd([&] { dropfiles::WriteUsersSys(t.door); });
      EXPECT_EQ(code, -1) << what << ": " << t.ReadFile("TARVEL.ERR");
      return;
    }
    EXPECT_EQ(code, 0) << what;
    std::string log = t.ReadFile("TARVEL.ERR");
    if (log.empty()) return;  // the notice, or no caller on line
    // The log must hold one of the expected numbers; a report with any other error number alone
    // fails the test.
    bool known = false;
    for (int error : expectedErrors)
      known =
          known || log.find("ERROR # " + PrintForm(error)) != std::string::npos;
    EXPECT_TRUE(known) << what << ": " << log;
  };
  for (const char* name : {"PCBOARD.SYS", "USERS.SYS"}) {
    std::string bytes = pcb_test::Fixture(name);
    // The loop stops one byte short of the full length, so every proper truncation is tried, the
    // empty file included.
    for (std::size_t length = 0; length < bytes.size(); ++length)
      run(name, bytes.substr(0, length),
          std::string(name) + " cut to " + std::to_string(length));
  }
  // PCBOARD.DAT cut at every line end and inside every CR LF.
  std::string dat = pcb_test::Fixture("PCBOARD.DAT");
  for (std::size_t end = dat.find('\r'); end != std::string::npos;
       end = dat.find('\r', end + 1))
    for (std::size_t length : {end, end + 1})
      run("PCBOARD.DAT", dat.substr(0, length),
          "PCBOARD.DAT cut to " + std::to_string(length));
  std::string users = pcb_test::Fixture("USERS");
  // The caller's record is number 3 of 400 bytes each, at bytes 800 to 1199. These lengths cross
  // both of its borders: no byte of it, part of it, and all of it.
  for (std::size_t length = 790; length <= 1210; ++length)
    run("USERS", users.substr(0, length),
        "USERS cut to " + std::to_string(length));

  // The fixed seed gives the same bytes in every run, so a failing round can be repeated by its
  // number.
  std::mt19937 random(1993);
  for (const char* name : {"PCBOARD.SYS", "USERS.SYS", "PCBOARD.DAT"}) {
    for (int round = 0; round < 100; ++round) {
      std::string bytes = pcb_test::Fixture(name);
      // Positions may repeat, so up to eight bytes change. In an assignment the right side is
      // evaluated first, so the order of the two draws is fixed as well.
      for (int i = 0; i < 8; ++i)
        bytes[random() % bytes.size()] = static_cast<char>(random() & 0xFF);
      run(name, bytes,
          std::string(name) + " corrupt, round " + std::to_string(round));
    }
  }
}

}  // namespace
}  // namespace dropfiles
