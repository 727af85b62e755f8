#include "dosio/host_dos.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "test_door.h"

namespace dosio {
namespace {

TEST(HostDos, NamesAreFoundWhateverTheirCase) {
  fakes::TestDoor t;
  t.WriteFile("bbs/Node1/door.sys", "x");
  HostDos dos;
  EXPECT_EQ(dos.ResolvePath("BBS\\NODE1\\DOOR.SYS"), "bbs/Node1/door.sys");
  EXPECT_EQ(dos.ResolvePath("bbs/NODE1/NEW.TXT"), "bbs/Node1/NEW.TXT");
  std::string absolute = (t.Folder() / "BBS/NODE1/DOOR.SYS").string();
  EXPECT_EQ(dos.ResolvePath(absolute),
            (t.Folder() / "bbs/Node1/door.sys").string());
  EXPECT_TRUE(dos.Exists("Bbs/node1/DOOR.sys"));
  EXPECT_FALSE(dos.CanOpen("BBS/NODE1"));  // a directory is no file to read
}

TEST(HostDos, FilesAreReadWholeWhateverTheirLength) {
  fakes::TestDoor t;
  HostDos dos;
  for (std::size_t length :
       {0u, 1u, 4095u, 4096u, 4097u, 65536u, 65537u, 300000u}) {
    std::string written;
    for (std::size_t i = 0; i < length; ++i)
      written += static_cast<char>('a' + i % 26);
    t.WriteFile("ZEMBROL.ANS", written);
    std::string read = "left from before";
    EXPECT_EQ(dos.ReadFile("ZEMBROL.ANS", read), 0) << length;
    EXPECT_EQ(read, written) << length;
  }
  // A descriptor without a length (a pipe here) is read to its end too.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::string piped(10000, 'p');
  ASSERT_EQ(::write(ends[1], piped.data(), piped.size()),
            static_cast<ssize_t>(piped.size()));
  ::close(ends[1]);
  std::string read;
  EXPECT_EQ(dos.ReadFile("/dev/fd/" + std::to_string(ends[0]), read), 0);
  EXPECT_EQ(read, piped);
  ::close(ends[0]);
  std::string none;
  EXPECT_EQ(dos.ReadFile("bbs", none), 53);  // nothing of that name
  EXPECT_TRUE(none.empty());
}

TEST(HostDos, AtomicWriteKeepsPermissionsAndNameAndLeavesNoTemporary) {
  fakes::TestDoor t;
  t.WriteFile("door.sys", "old\r\n");
  ::chmod((t.Folder() / "door.sys").c_str(), 0640);
  HostDos dos;
  ASSERT_EQ(dos.WriteFileAtomic("DOOR.SYS", "new\r\n"), 0);
  EXPECT_EQ(t.ReadFile("door.sys"), "new\r\n");
  EXPECT_FALSE(std::filesystem::exists(t.Folder() / "DOOR.SYS"));
  struct stat info;
  ::stat((t.Folder() / "door.sys").c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  int entries = 0;
  for (auto& entry : std::filesystem::directory_iterator(t.Folder())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST(HostDos, FailedWriteLeavesTheOldFileAndNoTemporary) {
  fakes::TestDoor t;
  std::filesystem::create_directories(t.Folder() / "DOOR.SYS" / "inside");
  HostDos dos;
  EXPECT_NE(dos.WriteFileAtomic("DOOR.SYS", "new\r\n"), 0);
  EXPECT_TRUE(std::filesystem::is_directory(t.Folder() / "DOOR.SYS"));
  EXPECT_EQ(dos.WriteFileAtomic("NO/SUCH/DIR/DOOR.SYS", "x"), 53);
  int entries = 0;
  for (auto& entry : std::filesystem::directory_iterator(t.Folder())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST(HostDos, RecordsInPlace) {
  fakes::TestDoor t;
  t.WriteFile("USERS", std::string(10, 'a'));
  HostDos dos;
  ASSERT_EQ(dos.WriteAt("users", 4, "XY"), 0);
  EXPECT_EQ(t.ReadFile("USERS"), "aaaaXYaaaa");
  std::string bytes;
  EXPECT_EQ(dos.ReadAt("USERS", 8, 5, bytes), 0);
  EXPECT_EQ(bytes, "aa");
  EXPECT_EQ(dos.ReadAt("USERS", 10, 5, bytes), 62);
  std::int64_t size = 0;
  EXPECT_EQ(dos.FileSize("USERS", size), 0);
  EXPECT_EQ(size, 10);
}

TEST(HostDos, ProgramsRunWithoutAShell) {
  fakes::TestDoor t;
  HostDos dos;
  EXPECT_EQ(dos.RunProgram({"true"}), 0);
  EXPECT_EQ(dos.RunProgram({"TRUE"}), 0);  // found in lower case
  EXPECT_EQ(dos.RunProgram({"no-such-program-here"}), -1);
  // Shell words are only text to a program started directly.
  EXPECT_EQ(dos.RunProgram({"touch", "a;", "touch", "b"}), 0);
  EXPECT_TRUE(t.FileExists("a;"));
  EXPECT_TRUE(t.FileExists("b"));
  EXPECT_FALSE(t.FileExists("a"));
}

}  // namespace
}  // namespace dosio
