#include "dosio/host_dos.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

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

// The lookup RunProgram starts by, also asked on its own (the self-check
// tells where POSTMSTR would be found): PATH's folders in order, the name
// as it stands and then in lower case, only a file that can be run.
TEST(HostDos, FindsProgramsOnPathAsRunProgramDoes) {
  fakes::TestDoor t;
  std::filesystem::create_directories(t.Folder() / "first");
  std::filesystem::create_directories(t.Folder() / "second");
  auto program = [&](const std::string& path, bool runnable) {
    t.WriteFile(path, "#!/bin/sh\nexit 3\n");
    std::filesystem::permissions(t.Folder() / path,
                                 runnable ? std::filesystem::perms::owner_all
                                          : std::filesystem::perms::owner_read);
  };
  program("first/postmstr", false);  // there, but it cannot be run
  program("second/postmstr", true);
  program("second/OTHER", true);
  const char* saved = std::getenv("PATH");
  std::string savedPath = saved ? saved : "";
  std::string first = (t.Folder() / "first").string();
  std::string second = (t.Folder() / "second").string();
  ::setenv("PATH", (first + ":" + second).c_str(), 1);
  HostDos dos;
  struct Case {
    std::string name;
    std::optional<std::string> found;
  } cases[] = {
      {"POSTMSTR", second + "/postmstr"},  // lower case, past the unrunnable
      {"postmstr", second + "/postmstr"},
      {"OTHER", second + "/OTHER"},
      {"other", std::nullopt},  // a lower-case name is not tried upper case
      {"MISSING", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dos.FindProgram(c.name), c.found) << c.name;
  EXPECT_EQ(dos.RunProgram({"POSTMSTR", "/P"}), 3);
  EXPECT_EQ(dos.RunProgram({"MISSING"}), -1);
  ::setenv("PATH", savedPath.c_str(), 1);
}

}  // namespace
}  // namespace dosio
