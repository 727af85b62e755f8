// SPDX-License-Identifier: MIT
// Tests of the USERS.SYS write-back.
#include <gtest/gtest.h>

#include <functional>

#include "caller_session.h"
#include "dropfiles/readers.h"
#include "dropfiles/users_sys.h"
#include "dropfiles/writers.h"
#include "pcboard_test_node.h"
#include "registry/drop_files.h"
#include "tarvel/report_error.h"
#include "test_door.h"

namespace dropfiles {
namespace {

using dropfiles::pcb_test::ErrorLogged;
using dropfiles::pcb_test::LowFirst;
using dropfiles::pcb_test::PcbNode;

// The casts to unsigned bytes come first because a char of 0x80 or more may be negative, and its
// sign bits would spoil the result. Day 34326 is stored as 0x16, 0x86 and is read as 0x16 | 0x86
// << 8. The shift binds tighter than the bitwise or.
std::uint16_t Unsigned16At(const std::string& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[offset]) |
                                    static_cast<std::uint8_t>(bytes[offset + 1])
                                        << 8);
}

// Each test starts with the node already read into the state. A test that patches a file
// afterwards must call Read again, or the state still holds the old bytes.
class WriteUsersSysTest : public dropfiles::pcb_test::StartedNodeTest {
 protected:
  WriteUsersSysTest() : StartedNodeTest("USERS.SYS", WriteUsersSys) {}
  void SetUp() override { Read(); }
};

TEST_F(WriteUsersSysTest, RoundTripChangesOnlyTheConvertedBytes) {
  std::vector<std::string> before = node.Snapshot();
  EXPECT_EQ(Write(), -1);
  std::vector<std::string> after = node.Snapshot();
  // Entry 1 of the snapshot is USERS.SYS.
  std::string usersSys = before[1];
  usersSys[39] = 1;                    // updated by the door
  usersSys.replace(134, 6, "10:00 ");  // the present time
  EXPECT_EQ(after[1], usersSys);       // 220 and 222 come out as read
  // With the expected change taken over, one comparison covers all the files and shows that no
  // other byte moved.
  before[1] = after[1];
  EXPECT_EQ(after, before);  // PCBOARD.SYS, USERS, ...
}

// The state's language is changed after the read, yet the four bytes at offset 80 must stay as
// they were; only the allowed kilobytes and the minutes left may differ.
TEST_F(WriteUsersSysTest, LanguageIsNotTouchedOnANormalReturn) {
  node.Patch("PCBOARD.SYS", 80, " FR ");
  std::string pcbSys = node.Read("PCBOARD.SYS");
  Read();
  s.LanguageExtension = "XXXX";
  s.MinutesLeft = 25;
  // The 1000 bytes over are less than a kilobyte and are dropped, so 1023 is stored.
  s.DownloadBytesAllowed = 1023 * 1024 + 1000;
  EXPECT_EQ(Write(), -1);
  pcbSys.replace(63, 2, LowFirst(1023, 2));
  pcbSys.replace(109, 2, LowFirst(25, 2));
  EXPECT_EQ(node.Read("PCBOARD.SYS"), pcbSys);
}

// Offset 220 is 5 + 25 = 30 on a normal return and 5 + 25 + 17 = 47 on a hang-up. Offset 132 keeps
// the stored day 34325, 23 December 1993, unless the caller is logged off, when today's number
// replaces it. Only a remote hang-up adds to the callers log.
TEST(WriteUsersSysExit, NormalReturnAndHangUp) {
  struct Case {
    const char* what;
    dosio::ClockReading now;
    bool hangUp;
    bool local;
    std::int16_t elapsed;    // offset 220: adjustment 5 + 25 today (+ 17)
    std::uint16_t lastCall;  // offset 132
    std::size_t logRecords;  // appended to CALLER1
  } cases[] = {
      {"normal return",
       {1993, 12, 24, 10, 0, 0, 0},
       false,
       false,
       30,
       34325,
       0},
      {"hang-up", {1993, 12, 24, 10, 0, 0, 0}, true, false, 47, 34326, 4},
      {"local hang-up", {1993, 12, 24, 10, 0, 0, 0}, true, true, 47, 34326, 0},
      {"hang-up in 2026",
       {2026, 6, 15, 10, 0, 0, 0},
       true,
       false,
       47,
       46187,
       4},
  };
  for (const Case& c : cases) {
    fakes::TestDoor t(c.now);
    PcbNode node(t);
    // The word LOCAL in place of the connect speed makes this a local run, with LocalMode 1.
    if (c.local) node.Patch("PCBOARD.SYS", 18, "LOCAL");
    std::string log = node.Read("CALLER1");
    fakes::StartOnDropFile(t, "PCBOARD\\USERS.SYS");
    tarvel::DoorState& s = t.door.state;
    ASSERT_EQ(s.LocalMode, c.local ? 1 : 0) << c.what;
    // These are set after the start so that they are the values the write-back finds.
    s.TimeAdjustMinutes = 5;
    s.MinutesUsed = 17;
    s.HangUpRequested = c.hangUp ? 1 : 0;
    ASSERT_EQ(t.RunToEnd([&] { WriteUsersSys(t.door); }), -1) << c.what;
    std::string usersSys = node.Read("USERS.SYS");
    EXPECT_EQ(usersSys.substr(220, 2), LowFirst(c.elapsed, 2)) << c.what;
    EXPECT_EQ(Unsigned16At(usersSys, 132), c.lastCall) << c.what;
    // The expiration day is written on every kind of exit: 34333 + 31 + 334 = 34698.
    EXPECT_EQ(Unsigned16At(usersSys, 222), 34698) << c.what;  // 31 Dec 1994
    std::string pcbSys = node.Read("PCBOARD.SYS");
    if (c.hangUp)
      EXPECT_EQ(pcbSys.substr(9), std::string(119, ' ')) << c.what;
    else
      EXPECT_EQ(pcbSys.substr(13, 10), c.local ? "38400LOCAL" : "3840014400");
    // Records of the callers log are 64 bytes each, so a remote hang-up adds 256.
    EXPECT_EQ(node.Read("CALLER1").size(), log.size() + c.logRecords * 64)
        << c.what;
  }
}

TEST_F(WriteUsersSysTest, CountersKeptInSixteenBitsKeepTheirStoredValue) {
  // The state holds 4464 for 70000 and -25536 for 40000. Writing those back as they are would lose
  // the real counts, so the stored values must survive.
  node.Patch("USERS.SYS", 250, LowFirst(70000, 4) + LowFirst(40000, 4));
  Read();
  EXPECT_EQ(Write(), -1);
  EXPECT_EQ(node.Read("USERS.SYS").substr(250, 8),
            LowFirst(70000, 4) + LowFirst(40000, 4));

  // Changed values do replace the stored ones. -1 is sign-extended, so all four of its bytes
  // become 0xFF.
  s.MessagesRead = 12;
  s.MessagesLeft = -1;
  EXPECT_EQ(Write(), -1);
  EXPECT_EQ(node.Read("USERS.SYS").substr(250, 8),
            LowFirst(12, 4) + LowFirst(-1, 4));
}

// USERS.SYS has 16 bits for the security level and keeps 300, but the users file has one byte,
// which is held to 255. The page length -2 is held to 0 in both. Of the upload count only the low
// 16 bits are stored, 4465.
TEST_F(WriteUsersSysTest, SecurityLevelAndPageLengthOutOfByteRange) {
  s.SecurityLevel = 300;
  s.PageLength = -2;
  s.UploadCount = 70001;
  EXPECT_EQ(Write(), -1);
  std::string usersSys = node.Read("USERS.SYS");
  EXPECT_EQ(usersSys.substr(145, 2), LowFirst(300, 2));
  EXPECT_EQ(usersSys[149], '\0');
  EXPECT_EQ(usersSys.substr(150, 2), LowFirst(70001 - 65536, 2));
  // The caller's record is the third of 400 bytes, so it starts at byte 800.
  std::string record = node.Read("USERS").substr(800, 400);
  EXPECT_EQ(record[107], '\xFF');
  EXPECT_EQ(record[110], '\0');
  EXPECT_EQ(record.substr(111, 2), LowFirst(70001 - 65536, 2));
}

// Offset 222 is the day number of the users file's expiration date: 31 Dec
// 2025 stays in 2025, and an expiration that holds no date ("000000", none)
// leaves the day number PCBoard wrote.
TEST_F(WriteUsersSysTest, ExpirationDayNumber) {
  // A real date always sets the number, as in the row that turns a stored 0 into 34698. Without a
  // date the stored number comes back, even one such as 12345 that matches nothing in the users
  // file.
  struct Case {
    const char* expires;
    std::uint16_t stored;  // what PCBoard wrote at 222
    std::uint16_t back;
  } cases[] = {{"251231", 46021, 46021}, {"941231", 34698, 34698},
               {"000101", 36526, 36526}, {"941231", 0, 34698},
               {"000000", 0, 0},         {"000000", 12345, 12345},
               {"      ", 777, 777}};
  for (const Case& c : cases) {
    // Two records of 400 bytes come before the caller's, and the expiration date is at offset 185
    // of the record.
    node.Patch("USERS", 2 * 400 + 185, c.expires);
    node.Patch("USERS.SYS", 222, LowFirst(c.stored, 2));
    Read();
    ASSERT_EQ(Write(), -1) << c.expires;
    EXPECT_EQ(Unsigned16At(node.Read("USERS.SYS"), 222), c.back)
        << c.expires << " " << c.stored;
  }
}

TEST(WriteUsersSysFiles, LongerFilesKeepWhatFollowsTheRecord) {
  fakes::TestDoor t;
  PcbNode node(t);
  // USERS.SYS with an application's records after the fixed part,
  // PCBOARD.SYS and the users file with bytes after their records.
  node.Write("USERS.SYS", node.Read("USERS.SYS") + std::string(100, '\x7F'));
  node.Write("PCBOARD.SYS", node.Read("PCBOARD.SYS") + "TAIL");
  node.Write("USERS", node.Read("USERS") + "PART");
  std::vector<std::string> before = node.Snapshot();
  t.door.state.DropFilePath = "PCBOARD\\USERS.SYS";
  ASSERT_EQ(t.RunToEnd([&] { registry::SelectDropFile(t.door); }), -1);
  t.door.state.MinutesLeft = t.door.state.TimeLeftMinutes;
  // No hang-up is requested, so these minutes stay out of the elapsed time.
  t.door.state.MinutesUsed = 18;
  ASSERT_EQ(t.RunToEnd([&] { WriteUsersSys(t.door); }), -1);
  std::vector<std::string> after = node.Snapshot();
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1].size(), before[1].size());
  EXPECT_EQ(after[1].substr(258), before[1].substr(258));
  EXPECT_EQ(after[3], before[3]);
}

TEST(WriteUsersSysFailures, NothingIsHalfWritten) {
  dropfiles::pcb_test::ExpectWritesReported(
      "USERS.SYS", WriteUsersSys,
      {
          {"USERS.SYS gone", [](auto&, PcbNode& n) { n.Remove("USERS.SYS"); },
           53, 60},
          {"USERS.SYS cut",
           [](auto&, PcbNode& n) {
             n.Write("USERS.SYS", n.Read("USERS.SYS").substr(0, 200));
           },
           62, 60},
          {"PCBOARD.SYS gone",
           [](auto&, PcbNode& n) { n.Remove("PCBOARD.SYS"); }, 53, 50},
          {"elapsed minutes past 16 bits",
           [](fakes::TestDoor& t, auto&) {
             // With the 25 minutes used earlier today the sum is 32792, past the 32767 that fits,
             // which is error 6.
             t.door.state.TimeAdjustMinutes = 32767;
           },
           6, 60},
          {"users file gone", [](auto&, PcbNode& n) { n.Remove("USERS"); }, 53,
           52},
      });
}

}  // namespace
}  // namespace dropfiles
