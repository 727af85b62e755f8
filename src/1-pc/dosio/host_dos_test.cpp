// SPDX-License-Identifier: MIT
// Tests of the host disk (names in any case, atomic and in-place writes) and
// of the host's outside programs.
#include "dosio/host_dos.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "dosio/error_numbers.h"
#include "run_door.h"

namespace dosio {
namespace {

TEST(HostDos, NamesAreFoundWhateverTheirCase) {
  fakes::CurrentFolder t;
  t.Write("bbs/Node1/door.sys", "x");
  HostDisk disk;
  EXPECT_EQ(disk.ResolvePath("BBS\\NODE1\\DOOR.SYS"), "bbs/Node1/door.sys");
  EXPECT_EQ(disk.ResolvePath("bbs/NODE1/NEW.TXT"), "bbs/Node1/NEW.TXT");
  // "." and empty names are passed over; the folder itself stays ".".
  EXPECT_EQ(disk.ResolvePath(".\\BBS\\\\NODE1\\.\\DOOR.SYS"),
            "bbs/Node1/door.sys");
  EXPECT_EQ(disk.ResolvePath("."), ".");
  std::string absolute = (t.Path() / "BBS/NODE1/DOOR.SYS").string();
  EXPECT_EQ(disk.ResolvePath(absolute),
            (t.Path() / "bbs/Node1/door.sys").string());
  EXPECT_TRUE(disk.Exists("Bbs/node1/DOOR.sys"));
  EXPECT_FALSE(disk.CanOpen("BBS/NODE1"));  // a directory is no file to read
}

// A node's folder may hold more names than one read of the directory
// takes: every entry is looked at, whichever read it comes in, and a long
// name is matched whole.
TEST(HostDos, NamesAreFoundInAFolderOfManyEntries) {
  fakes::CurrentFolder t;
  std::string longName(200, 'a');
  for (int i = 0; i < 300; ++i)
    t.Write("many/" + longName + std::to_string(i), "x");
  t.Write("many/Door.Sys", "x");
  HostDisk disk;
  EXPECT_EQ(disk.ResolvePath("MANY\\DOOR.SYS"), "many/Door.Sys");
  for (int i : {0, 150, 299}) {
    std::string upper(200, 'A');
    EXPECT_EQ(disk.ResolvePath("many/" + upper + std::to_string(i)),
              "many/" + longName + std::to_string(i));
  }
  EXPECT_EQ(disk.ResolvePath("many/NOT.THERE"), "many/NOT.THERE");
}

TEST(HostDos, FilesAreReadWholeWhateverTheirLength) {
  fakes::CurrentFolder t;
  HostDisk disk;
  for (std::size_t length :
       {0u, 1u, 4095u, 4096u, 4097u, 65536u, 65537u, 300000u}) {
    std::string written;
    for (std::size_t i = 0; i < length; ++i)
      written += static_cast<char>('a' + i % 26);
    t.Write("ZEMBROL.ANS", written);
    std::string read = "left from before";
    EXPECT_EQ(disk.ReadFile("ZEMBROL.ANS", read), 0) << length;
    EXPECT_EQ(read, written) << length;
  }
  std::string none;
  EXPECT_EQ(disk.ReadFile("bbs", none), 53);  // nothing of that name
  EXPECT_TRUE(none.empty());
}

TEST(HostDos, AtomicWriteKeepsPermissionsAndNameAndLeavesNoTemporary) {
  fakes::CurrentFolder t;
  t.Write("door.sys", "old\r\n");
  ::chmod((t.Path() / "door.sys").c_str(), 0640);
  HostDisk disk;
  ASSERT_EQ(disk.WriteFileAtomic("DOOR.SYS", "new\r\n"), 0);
  EXPECT_EQ(t.Read("door.sys"), "new\r\n");
  EXPECT_FALSE(std::filesystem::exists(t.Path() / "DOOR.SYS"));
  struct stat info;
  ::stat((t.Path() / "door.sys").c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  int entries = 0;
  for (auto& entry : std::filesystem::directory_iterator(t.Path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

// What a folder holds, by name.
std::set<std::string> EntriesOf(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// The names of `names` that are temporaries beside DOOR.SYS.
std::size_t TemporariesIn(const std::set<std::string>& names) {
  return static_cast<std::size_t>(
      std::count_if(names.begin(), names.end(), [](const std::string& name) {
        return name.starts_with("DOOR.SYS.tmp");
      }));
}

TEST(HostDos, AReplacedFileHasNoNameUntilItIsWholeWhereTheDiskAllows) {
  struct Case {
    bool unnamedFiles;
    bool existed;
  };
  for (const Case& c : {Case{true, true}, Case{true, false}, Case{false, true},
                        Case{false, false}}) {
    SCOPED_TRACE(std::string(c.unnamedFiles ? "unnamed" : "named") +
                 (c.existed ? ", replacing a file" : ", a new file"));
    fakes::CurrentFolder t;
    if (c.existed) {
      t.Write("DOOR.SYS", "old\r\n");
      ::chmod((t.Path() / "DOOR.SYS").c_str(), 0640);
    }
    std::set<std::string> before = EntriesOf(t.Path());
    HostDisk disk(c.unnamedFiles);
    std::set<std::string> whileWritten;
    disk.WhileWritten([&] { whileWritten = EntriesOf(t.Path()); });
    ASSERT_EQ(disk.WriteFileAtomic("DOOR.SYS", "new\r\n"), 0);
    // While the file is written, the folder shows nothing new, or the
    // temporary of the second way.
    EXPECT_EQ(TemporariesIn(whileWritten), c.unnamedFiles ? 0u : 1u);
    EXPECT_EQ(whileWritten.size(), before.size() + TemporariesIn(whileWritten));
    EXPECT_EQ(EntriesOf(t.Path()), std::set<std::string>{"DOOR.SYS"});
    EXPECT_EQ(t.Read("DOOR.SYS"), "new\r\n");
    struct stat info;
    ASSERT_EQ(::stat((t.Path() / "DOOR.SYS").c_str(), &info), 0);
    mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 07777, c.existed ? 0640u : 0666u & ~mask);
  }
}

TEST(HostDos, AKillWhileAFileIsWrittenLeavesTheOldFileAndNoTemporary) {
  for (bool unnamedFiles : {true, false}) {
    for (bool existed : {true, false}) {
      SCOPED_TRACE(std::string(unnamedFiles ? "unnamed" : "named") +
                   (existed ? ", replacing a file" : ", a new file"));
      fakes::CurrentFolder t;
      if (existed) t.Write("DOOR.SYS", "old\r\n");
      std::set<std::string> before = EntriesOf(t.Path());
      pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        HostDisk disk(unnamedFiles);
        disk.WhileWritten([] { ::raise(SIGKILL); });
        disk.WriteFileAtomic("DOOR.SYS", "new\r\n");
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
      std::set<std::string> after = EntriesOf(t.Path());
      if (existed) {
        EXPECT_EQ(t.Read("DOOR.SYS"), "old\r\n");
      }
      if (unnamedFiles) {
        EXPECT_EQ(after, before);
      } else {
        // The second way leaves its temporary: why it is only the
        // fallback.
        EXPECT_EQ(TemporariesIn(after), 1u);
      }
    }
  }
}

TEST(HostDos, FailedWriteLeavesTheOldFileAndNoTemporary) {
  fakes::CurrentFolder t;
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
  ASSERT_EQ(disk.WriteAt("users", 4, "XY"), 0);
  EXPECT_EQ(t.Read("USERS"), "aaaaXYaaaa");
  std::string bytes;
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
  EXPECT_TRUE(t.Exists("a;"));
  EXPECT_TRUE(t.Exists("b"));
  EXPECT_FALSE(t.Exists("a"));
}

// The lookup RunProgram starts by, also asked on its own (the self-check
// tells where POSTMSTR would be found): PATH's folders in order, the name
// as it stands and then in lower case, only a file that can be run.
TEST(HostDos, FindsProgramsOnPathAsRunProgramDoes) {
  fakes::CurrentFolder t;
  std::filesystem::create_directories(t.Path() / "first");
  std::filesystem::create_directories(t.Path() / "second");
  auto program = [&](const std::string& path, bool runnable) {
    t.Write(path, "#!/bin/sh\nexit 3\n");
    std::filesystem::permissions(t.Path() / path,
                                 runnable ? std::filesystem::perms::owner_all
                                          : std::filesystem::perms::owner_read);
  };
  program("first/postmstr", false);  // there, but it cannot be run
  program("second/postmstr", true);
  program("second/OTHER", true);
  const char* saved = std::getenv("PATH");
  std::string savedPath = saved ? saved : "";
  std::string first = (t.Path() / "first").string();
  std::string second = (t.Path() / "second").string();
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

void NoAction(int) {}

// Runs `operation` with an alarm set: an open that waits for ever (a FIFO
// without a writer) is cut short after two seconds and answers its error
// then, instead of hanging the test.
int WithinTwoSeconds(const std::function<int()>& operation) {
  struct sigaction alarm {
  }, previous{};
  alarm.sa_handler = NoAction;
  sigemptyset(&alarm.sa_mask);
  ::sigaction(SIGALRM, &alarm, &previous);  // no SA_RESTART
  ::alarm(2);
  int result = operation();
  ::alarm(0);
  ::sigaction(SIGALRM, &previous, nullptr);
  return result;
}

// Everything that is no regular file is made in the test's own folder: a
// FIFO, a socket, a folder, a link to the FIFO and, where the test may make
// device nodes (as root), a node of the zero device under its own name. A
// write that got through would replace only that node, never the machine's
// /dev/zero.
TEST(HostDos, OnlyRegularFilesAreOpenedAndNoOpenWaits) {
  fakes::CurrentFolder t;
  std::filesystem::path folder = t.Path();
  std::vector<std::string> names{"FIFO.SYS", "SOCKET.ANS", "LINKED.SYS",
                                 "FOLDER.SYS"};
  ASSERT_EQ(::mkfifo((folder / "FIFO.SYS").c_str(), 0600), 0);
  int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listening, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socketPath = (folder / "SOCKET.ANS").string();
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(
      ::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address),
      0);
  ASSERT_EQ(::listen(listening, 1), 0);
  std::filesystem::create_symlink("FIFO.SYS", folder / "LINKED.SYS");
  std::filesystem::create_directory(folder / "FOLDER.SYS");
  if (::mknod((folder / "ZERO.ANS").c_str(), S_IFCHR | 0600, ::makedev(1, 5)) ==
      0)
    names.push_back("ZERO.ANS");
  HostDisk disk;
  for (const std::string& name : names) {
    std::string bytes;
    std::unique_ptr<FileReader> reader;
    std::int64_t size = -1;
    EXPECT_FALSE(WithinTwoSeconds([&] { return disk.CanOpen(name); })) << name;
    EXPECT_EQ(WithinTwoSeconds([&] { return disk.ReadFile(name, bytes); }), 75)
        << name;
    EXPECT_EQ(WithinTwoSeconds([&] { return disk.OpenReader(name, reader); }),
              75)
        << name;
    EXPECT_EQ(reader, nullptr) << name;
    EXPECT_EQ(WithinTwoSeconds([&] { return disk.ReadAt(name, 0, 16, bytes); }),
              75)
        << name;
    EXPECT_EQ(WithinTwoSeconds([&] { return disk.WriteAt(name, 0, "x"); }), 75)
        << name;
    EXPECT_EQ(WithinTwoSeconds([&] { return disk.AppendFile(name, "x"); }), 75)
        << name;
    EXPECT_EQ(WithinTwoSeconds([&] { return disk.WriteFileAtomic(name, "x"); }),
              75)
        << name;
    EXPECT_EQ(disk.FileSize(name, size), 75) << name;
    EXPECT_TRUE(disk.Exists(name)) << name;  // it is there, only no file
  }
  ::close(listening);
  // Each stays what it was, and nothing was left beside them.
  EXPECT_TRUE(std::filesystem::is_fifo(folder / "FIFO.SYS"));
  EXPECT_TRUE(std::filesystem::is_socket(folder / "SOCKET.ANS"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "LINKED.SYS"));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "FOLDER.SYS"));
  if (names.size() == 5) {
    EXPECT_TRUE(std::filesystem::is_character_file(folder / "ZERO.ANS"));
  }
  std::size_t entries = 0;
  for (auto& entry : std::filesystem::directory_iterator(folder)) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, names.size());
}

TEST(HostDos, ReaderTakesAFileAPieceAtATime) {
  fakes::CurrentFolder t;
  t.Write("ZEMBROL.ANS", "0123456789");
  HostDisk disk;
  std::unique_ptr<FileReader> reader;
  ASSERT_EQ(disk.OpenReader("zembrol.ans", reader), 0);
  std::string bytes;
  ASSERT_EQ(reader->Read(4, bytes), 0);
  EXPECT_EQ(bytes, "0123");
  ASSERT_EQ(reader->Read(100, bytes), 0);
  EXPECT_EQ(bytes, "0123456789");
  ASSERT_EQ(reader->Read(100, bytes), 0);  // the end: nothing more
  EXPECT_EQ(bytes, "0123456789");
  EXPECT_EQ(disk.OpenReader("MISSING.ANS", reader), 53);
}

TEST(HostDos, ReaderTakesNoMoreRoomThanTheFileAndFollowsItsGrowth) {
  fakes::CurrentFolder t;
  t.Write("ZEMBROL.ANS", "0123456789");
  HostDisk disk;
  std::unique_ptr<FileReader> reader;
  ASSERT_EQ(disk.OpenReader("ZEMBROL.ANS", reader), 0);
  // A piece of 64 KiB asked for a file of ten bytes: the string is not made
  // that large.
  std::string bytes;
  ASSERT_EQ(reader->Read(65536, bytes), 0);
  EXPECT_EQ(bytes, "0123456789");
  EXPECT_LT(bytes.capacity(), 4096u);
  // The file grows after the reader reached its end: the rest comes too.
  {
    std::ofstream more(t.Path() / "ZEMBROL.ANS",
                       std::ios::binary | std::ios::app);
    more << std::string(10000, 'x');
  }
  while (true) {
    std::size_t before = bytes.size();
    ASSERT_EQ(reader->Read(65536, bytes), 0);
    if (bytes.size() == before) break;
  }
  EXPECT_EQ(bytes, "0123456789" + std::string(10000, 'x'));
}

// A drop file linked into a node's folder: the write-back goes to the file
// the links lead to, in that file's folder, and every link stays a link.
TEST(HostDos, WriteBackThroughSymbolicLinksReplacesTheirTarget) {
  fakes::CurrentFolder t;
  std::filesystem::path folder = t.Path();
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name, target
    std::string written;  // the name the door writes back
  } cases[] = {
      {"relative link",
       {{"node1/DOOR.SYS", "../real/DOOR.SYS"}},
       "NODE1/DOOR.SYS"},
      {"absolute link",
       {{"node1/DOOR.SYS", (folder / "real/DOOR.SYS")}},
       "node1/door.sys"},
      {"chain of links",
       {{"node1/DOOR.SYS", "../node2/DOOR.SYS"},
        {"node2/DOOR.SYS", "../real/DOOR.SYS"}},
       "node1/DOOR.SYS"},
  };
  bool root = ::geteuid() == 0;
  for (const Case& c : cases) {
    std::filesystem::remove_all(folder / "real");
    std::filesystem::remove_all(folder / "node1");
    std::filesystem::remove_all(folder / "node2");
    t.Write("real/DOOR.SYS", "old\r\n");
    std::filesystem::path target = folder / "real/DOOR.SYS";
    ::chmod(target.c_str(), 0640);
    if (root) {
      ASSERT_EQ(::chown(target.c_str(), 1234, 4321), 0);
    }
    for (const auto& [name, to] : c.links) {
      std::filesystem::create_directories((folder / name).parent_path());
      std::filesystem::create_symlink(to, folder / name);
    }
    HostDisk disk;
    ASSERT_EQ(disk.WriteFileAtomic(c.written, "new\r\n"), 0) << c.what;
    EXPECT_EQ(t.Read("real/DOOR.SYS"), "new\r\n") << c.what;
    for (const auto& [name, to] : c.links) {
      EXPECT_TRUE(std::filesystem::is_symlink(folder / name)) << c.what;
      EXPECT_EQ(std::filesystem::read_symlink(folder / name), to) << c.what;
    }
    struct stat info;
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u) << c.what;
    if (root) {
      EXPECT_EQ(info.st_uid, 1234u) << c.what;
      EXPECT_EQ(info.st_gid, 4321u) << c.what;
    }
    // No temporary file is left in any of the folders.
    for (const char* sub : {"real", "node1", "node2"}) {
      if (!std::filesystem::exists(folder / sub)) continue;
      for (auto& entry : std::filesystem::directory_iterator(folder / sub))
        EXPECT_EQ(entry.path().filename(), "DOOR.SYS") << c.what;
    }
  }
}

// The door's own log is appended to only as a regular file: a symbolic
// link (to a file, or to nothing yet) and anything else stay as they are.
// A drop file's own logs (the PCBoard callers log) are appended through a
// link as the BBS set them up.
TEST(HostDos, TheErrorLogIsAppendedOnlyAsARegularFile) {
  fakes::CurrentFolder t;
  std::filesystem::path folder = t.Path();
  HostDisk disk;
  EXPECT_EQ(disk.AppendLog("TARVEL.ERR", "one\r\n"), 0);
  EXPECT_EQ(disk.AppendLog("TARVEL.ERR", "two\r\n"), 0);
  EXPECT_EQ(t.Read("TARVEL.ERR"), "one\r\ntwo\r\n");
  std::filesystem::remove(folder / "TARVEL.ERR");

  t.Write("elsewhere/passwd", "root:x:0:0\n");
  std::filesystem::create_symlink("elsewhere/passwd", folder / "TARVEL.ERR");
  EXPECT_EQ(disk.AppendLog("TARVEL.ERR", "line\r\n"), kPathFileAccessError);
  EXPECT_EQ(t.Read("elsewhere/passwd"), "root:x:0:0\n");
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "TARVEL.ERR"));
  EXPECT_EQ(disk.AppendFile("TARVEL.ERR", "log\n"), 0);
  EXPECT_EQ(t.Read("elsewhere/passwd"), "root:x:0:0\nlog\n");
  std::filesystem::remove(folder / "TARVEL.ERR");

  std::filesystem::create_symlink("elsewhere/new", folder / "TARVEL.ERR");
  EXPECT_EQ(disk.AppendLog("tarvel.err", "line\r\n"), kPathFileAccessError);
  EXPECT_FALSE(std::filesystem::exists(folder / "elsewhere/new"));
  std::filesystem::remove(folder / "TARVEL.ERR");

  std::filesystem::create_directory(folder / "TARVEL.ERR");
  EXPECT_EQ(disk.AppendLog("TARVEL.ERR", "line\r\n"), kPathFileAccessError);
  std::filesystem::remove(folder / "TARVEL.ERR");
  ASSERT_EQ(::mkfifo((folder / "TARVEL.ERR").c_str(), 0600), 0);
  EXPECT_EQ(disk.AppendLog("TARVEL.ERR", "line\r\n"), kPathFileAccessError);
}

// A line file goes back by rename, so a read-only one (mode 444) in a folder
// the door may write is replaced and keeps its mode; the folder decides.
TEST(HostDos, ReadOnlyLineFileIsReplacedAndStaysReadOnly) {
  fakes::CurrentFolder t;
  t.Write("DOOR.SYS", "old\r\n");
  ::chmod((t.Path() / "DOOR.SYS").c_str(), 0444);
  HostDisk disk;
  EXPECT_EQ(disk.WriteFileAtomic("DOOR.SYS", "new\r\n"), 0);
  EXPECT_EQ(t.Read("DOOR.SYS"), "new\r\n");
  struct stat info;
  ASSERT_EQ(::stat((t.Path() / "DOOR.SYS").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0444u);
}

}  // namespace
}  // namespace dosio
