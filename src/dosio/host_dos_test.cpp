// Tests of the host disk (names in any case, atomic and in-place writes) and
// of the host's outside programs.
#include "dosio/host_dos.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "run_door.h"

namespace dosio {
namespace {

// The file is made in one case and asked for in others, so each part of the path has to be matched
// against the names on the disk.
TEST(HostDos, NamesAreFoundWhateverTheirCase) {
  fakes::CurrentFolder t;
  t.Write("bbs/Node1/door.sys", "x");
  HostDisk disk;
  EXPECT_EQ(disk.ResolvePath("BBS\\NODE1\\DOOR.SYS"), "bbs/Node1/door.sys");
  // NEW.TXT does not exist: the folders before it take their names from the disk and the last part
  // stays as typed.
  EXPECT_EQ(disk.ResolvePath("bbs/NODE1/NEW.TXT"), "bbs/Node1/NEW.TXT");
  std::string absolute = (t.Path() / "BBS/NODE1/DOOR.SYS").string();
  EXPECT_EQ(disk.ResolvePath(absolute),
            (t.Path() / "bbs/Node1/door.sys").string());
  EXPECT_TRUE(disk.Exists("Bbs/node1/DOOR.sys"));
  EXPECT_FALSE(disk.CanOpen("BBS/NODE1"));  // a directory is no file to read
}

TEST(HostDos, AtomicWriteKeepsPermissionsAndNameAndLeavesNoTemporary) {
  fakes::CurrentFolder t;
  t.Write("door.sys", "old\r\n");
  ::chmod((t.Path() / "door.sys").c_str(), 0640);
  HostDisk disk;
  // The file is door.sys, so the text must land there and not in a second file named in upper
  // case.
  ASSERT_EQ(disk.WriteFileAtomic("DOOR.SYS", "new\r\n"), 0);
  EXPECT_EQ(t.Read("door.sys"), "new\r\n");
  EXPECT_FALSE(std::filesystem::exists(t.Path() / "DOOR.SYS"));
  struct stat info;
  ::stat((t.Path() / "door.sys").c_str(), &info);
  // The mask drops the file-type bits; under a umask of 022 a plain new file would have 0644
  // instead.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  int entries = 0;
  for (auto& entry : std::filesystem::directory_iterator(t.Path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST(HostDos, FailedWriteLeavesTheOldFileAndNoTemporary) {
  fakes::CurrentFolder t;
  // A directory that is not empty holds the target name, so no file can be renamed over it.
  std::filesystem::create_directories(t.Path() / "DOOR.SYS" / "inside");
  HostDisk disk;
  EXPECT_NE(disk.WriteFileAtomic("DOOR.SYS", "new\r\n"), 0);
  EXPECT_TRUE(std::filesystem::is_directory(t.Path() / "DOOR.SYS"));
  EXPECT_EQ(disk.WriteFileAtomic("NO/SUCH/DIR/DOOR.SYS", "x"), 53);
  int entries = 0;
  for (auto& entry : std::filesystem::directory_iterator(t.Path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST(HostDos, RecordsInPlace) {
  fakes::CurrentFolder t;
  t.Write("USERS", std::string(10, 'a'));
  HostDisk disk;
  // Offsets count from 0: bytes 4 and 5 change and the length stays 10.
  ASSERT_EQ(disk.WriteAt("users", 4, "XY"), 0);
  EXPECT_EQ(t.Read("USERS"), "aaaaXYaaaa");
  std::string bytes;
  // Five bytes are asked for but only bytes 8 and 9 are left: a short read succeeds, while one
  // starting at the end, offset 10, fails.
  EXPECT_EQ(disk.ReadAt("USERS", 8, 5, bytes), 0);
  EXPECT_EQ(bytes, "aa");
  EXPECT_EQ(disk.ReadAt("USERS", 10, 5, bytes), 62);
  std::int64_t size = 0;
  EXPECT_EQ(disk.FileSize("USERS", size), 0);
  EXPECT_EQ(size, 10);
}

TEST(HostDos, ProgramsRunWithoutAShell) {
  fakes::CurrentFolder t;
  HostDos dos;
  EXPECT_EQ(dos.RunProgram({"true"}), 0);
  EXPECT_EQ(dos.RunProgram({"TRUE"}), 0);  // found in lower case
  EXPECT_EQ(dos.RunProgram({"no-such-program-here"}), -1);
  // Shell words are only text to a program started directly.
  EXPECT_EQ(dos.RunProgram({"touch", "a;", "touch", "b"}), 0);
  // touch gets three names here; a shell would split at the semicolon and make a file named a.
  EXPECT_TRUE(t.Exists("a;"));
  EXPECT_TRUE(t.Exists("b"));
  EXPECT_FALSE(t.Exists("a"));
}

}  // namespace
}  // namespace dosio
