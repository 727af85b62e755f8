// SPDX-License-Identifier: MIT
// The two disks behind the Disk interface answer alike: the same cases run
// on the host's file system (in a scratch folder) and on the disk in
// memory, so the tests and fuzzers that use the memory disk see what the
// door sees on the host.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dosio/host_dos.h"
#include "memory_disk.h"
#include "run_door.h"

namespace dosio {
namespace {

// A disk with a file on it, set up through the disk's own operations.
struct DiskUnderTest {
  virtual ~DiskUnderTest() = default;
  virtual Disk& disk() = 0;
  virtual void MakeFolder(const std::string& name) = 0;
};

struct OnHost : DiskUnderTest {
  Disk& disk() override { return host; }
  void MakeFolder(const std::string& name) override {
    std::filesystem::create_directories(folder.Path() / name);
  }
  fakes::CurrentFolder folder;
  HostDisk host;
};

struct InMemory : DiskUnderTest {
  Disk& disk() override { return memory; }
  void MakeFolder(const std::string& name) override { memory.MakeFolder(name); }
  fakes::MemoryDisk memory;
};

class DiskContract : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (std::string(GetParam()) == "host")
      under = std::make_unique<OnHost>();
    else
      under = std::make_unique<InMemory>();
    under->MakeFolder("bbs/Node1");
    ASSERT_EQ(disk().WriteFileAtomic("bbs/Node1/door.sys", "COM1:\r\n"), 0);
  }
  Disk& disk() { return under->disk(); }
  std::unique_ptr<DiskUnderTest> under;
};

TEST_P(DiskContract, NamesAreFoundWhateverTheirCase) {
  EXPECT_TRUE(disk().Exists("BBS\\NODE1\\DOOR.SYS"));
  EXPECT_TRUE(disk().Exists("bbs/NODE1"));
  EXPECT_TRUE(disk().CanOpen("Bbs/node1/DOOR.sys"));
  EXPECT_FALSE(disk().CanOpen("BBS/NODE1"));  // a folder is no file to read
  EXPECT_FALSE(disk().Exists("BBS/NODE1/CHAIN.TXT"));
  EXPECT_FALSE(disk().Exists(""));
  // Both separators, "." and empty names, as a configuration may write them.
  EXPECT_TRUE(disk().CanOpen(".\\bbs\\\\NODE1/./door.sys"));
  std::string bytes;
  EXPECT_EQ(disk().ReadFile("BBS/NODE1/DOOR.SYS", bytes), 0);
  EXPECT_EQ(bytes, "COM1:\r\n");
  // A write-back replaces the file that was read, under its own name.
  ASSERT_EQ(disk().WriteFileAtomic("BBS/NODE1/DOOR.SYS", "COM2:\r\n"), 0);
  EXPECT_EQ(disk().ReadFile("bbs/Node1/door.sys", bytes), 0);
  EXPECT_EQ(bytes, "COM2:\r\n");
}

TEST_P(DiskContract, FailuresAnswerTheirErrorNumbers) {
  std::string bytes;
  std::int64_t size = 0;
  struct Case {
    const char* what;
    int error;
    int expected;
  } cases[] = {
      {"read of a missing file", disk().ReadFile("BBS/NONE.SYS", bytes), 53},
      {"read of a folder", disk().ReadFile("BBS/NODE1", bytes), 75},
      {"write into a missing folder",
       disk().WriteFileAtomic("NO/SUCH/DOOR.SYS", "x"), 53},
      {"write over a folder", disk().WriteFileAtomic("BBS/NODE1", "x"), 75},
      {"append into a missing folder", disk().AppendFile("NO/LOG", "x"), 53},
      {"record write to a missing file", disk().WriteAt("NONE", 0, "x"), 53},
      {"record read of a missing file", disk().ReadAt("NONE", 0, 4, bytes), 53},
      {"record read past the end",
       disk().ReadAt("BBS/NODE1/DOOR.SYS", 7, 4, bytes), 62},
      {"size of a missing file", disk().FileSize("NONE", size), 53},
      {"removal of a missing file", disk().Remove("NONE"), 53},
  };
  for (const Case& c : cases) EXPECT_EQ(c.error, c.expected) << c.what;
}

TEST_P(DiskContract, RecordsInPlaceAndAppends) {
  ASSERT_EQ(disk().WriteFileAtomic("USERS", std::string(10, 'a')), 0);
  ASSERT_EQ(disk().WriteAt("users", 4, "XY"), 0);
  std::string bytes;
  EXPECT_EQ(disk().ReadAt("USERS", 0, 10, bytes), 0);
  EXPECT_EQ(bytes, "aaaaXYaaaa");
  EXPECT_EQ(disk().ReadAt("USERS", 8, 5, bytes), 0);
  EXPECT_EQ(bytes, "aa");  // fewer bytes where the file ends
  std::int64_t size = 0;
  EXPECT_EQ(disk().FileSize("USERS", size), 0);
  EXPECT_EQ(size, 10);
  EXPECT_EQ(disk().AppendFile("TARVEL.ERR", "one\r\n"), 0);
  EXPECT_EQ(disk().AppendFile("tarvel.err", "two\r\n"), 0);
  EXPECT_EQ(disk().ReadFile("TARVEL.ERR", bytes), 0);
  EXPECT_EQ(bytes, "one\r\ntwo\r\n");
  EXPECT_EQ(disk().Remove("Users"), 0);
  EXPECT_FALSE(disk().Exists("USERS"));
}

INSTANTIATE_TEST_SUITE_P(Disks, DiskContract,
                         ::testing::Values("host", "memory"),
                         [](const auto& info) { return info.param; });

// A planted fault fails the step it names on the file it names, counted
// from when it was planted, and nothing else.
TEST(MemoryDiskFaults, FailByPathAndByCount) {
  fakes::MemoryDisk disk;
  disk.Put("/NODE1/DOOR.SYS", "old\r\n");
  // The second write of DOOR.SYS, whatever case the name is written in.
  disk.Plant({.path = "node1/door.sys", .nth = 2});
  EXPECT_EQ(disk.WriteFileAtomic("NODE1/DOOR.SYS", "first\r\n"), 0);
  EXPECT_EQ(disk.WriteFileAtomic("NODE1/OTHER.SYS", "other\r\n"), 0);
  EXPECT_EQ(disk.WriteFileAtomic("NODE1/DOOR.SYS", "second\r\n"), kDiskFull);
  EXPECT_EQ(disk.Contents("/NODE1/DOOR.SYS"), "first\r\n");
  EXPECT_EQ(disk.WriteFileAtomic("NODE1/DOOR.SYS", "third\r\n"), 0);

  // The rename of one file: its write goes, the old file stays whole; an
  // append and a write in place rename nothing.
  disk.Plant({.step = fakes::MemoryDisk::Step::kRename,
              .path = "TARVEL.ERR",
              .error = kPermissionDenied});
  EXPECT_EQ(disk.AppendFile("TARVEL.ERR", "one\r\n"), 0);
  EXPECT_EQ(disk.WriteAt("TARVEL.ERR", 0, "ONE"), 0);
  EXPECT_EQ(disk.WriteFileAtomic("TARVEL.ERR", "two\r\n"), kPermissionDenied);
  EXPECT_EQ(disk.Contents("/TARVEL.ERR"), "ONE\r\n");

  // A disk that stays full from a step on, for every file.
  disk.Plant({.nth = 2, .after = true});
  EXPECT_EQ(disk.AppendFile("TARVEL.ERR", "x"), 0);
  EXPECT_EQ(disk.AppendFile("NODE1/OTHER.SYS", "y"), kDiskFull);
  EXPECT_EQ(disk.WriteAt("TARVEL.ERR", 0, "z"), kDiskFull);
  EXPECT_EQ(disk.Contents("/TARVEL.ERR"), "ONE\r\nx");
}

}  // namespace
}  // namespace dosio
