// SPDX-License-Identifier: MIT
// Faults on the built door while it shows a denied caller a screen file
// large enough that its pages take time to send: the caller hangs up, or
// the BBS sends SIGTERM, before the screen, inside a page (the door waiting
// for room on the line), at a page's prompt, inside the next page and at
// the closing prompt; and the disk refuses the write-back. The sysop
// watches on a terminal of his own all along. Every end must leave the
// drop file written back complete or exactly as it was, and both
// terminals (the link's and the sysop's) with the settings they had.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "run_door.h"
#include "tarvel/line_file.h"

namespace {

using fakes::Caller;
using fakes::DoorLaunch;
using fakes::DoorProcess;
using fakes::kCursorRequest;
using fakes::PtyPair;
using fakes::ScratchFolder;

const std::string kCursorReply = "\x1b[24;80R";
constexpr int kDoorMs = 30000;
constexpr int kScreenLines = 60;  // pages of 21, 21 and 18 lines
// Each line longer than a socket's or pty's buffer holds in a page.
constexpr std::size_t kLineBytes = 16000;

std::string Screen() {
  std::string screen;
  for (int line = 1; line <= kScreenLines; ++line) {
    std::string text = "\x1b[1;3" + std::to_string(line % 8) + "m\xba Line " +
                       std::to_string(line) + " of the screen ";
    text += std::string(kLineBytes - text.size(), '\xb1');
    screen += text + "\r\n";
  }
  return screen;
}

enum class LinkKind { kSocket, kPty };
enum class Fault { kHangUp, kSigterm };
enum class Moment {
  kBeforeTheScreen,
  kInsideAPage,
  kAtAPagePrompt,
  kInsideTheNextPage,
  kAtTheClosingPrompt,
};

// A denied DOOR.SYS caller with a sysop's terminal, on a socket (telnet,
// descriptor 3) or a pty standing in for the serial device.
class FaultRun {
 public:
  FaultRun(LinkKind kind, const std::string& dropFile = "DOOR.SYS")
      : kind_(kind), dropFile_(dropFile) {
    folder.Write(dropFile, fakes::DoorSysFor("COM1:", "JANE CALLER", 10, 50));
    std::string dosPath = dropFile;
    std::replace(dosPath.begin(), dosPath.end(), '/', '\\');
    folder.Write("ZEMBROL.CFG", dosPath +
                                    "\r\nFault BBS\r\nJoe\r\nSysop\r\n0\r\nN"
                                    "\r\n1\r\nVIP\r\nFRIEND\r\nCOSYSOP\r\n");
    folder.Write("ZEMBROL.ANS", Screen());
    dropFileBytes = folder.Read(dropFile);
    dropFileInode = fakes::InodeOf(folder.Path() / dropFile);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ::ioctl(console.Slave(), TIOCSWINSZ, &size);
    consoleBefore = console.SlaveSettings();
    linkBefore = pty.SlaveSettings();
  }

  ~FaultRun() {
    StopWatching();
    if (ends_[0] >= 0) ::close(ends_[0]);
  }

  void Start() {
    DoorLaunch launch;
    launch.arguments = {"ZEMBROL.CFG"};
    launch.environment["TARVEL_CONSOLE"] = console.SlaveName();
    launch.environment["TERM"] = "xterm";
    if (kind_ == LinkKind::kSocket) {
      ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends_);
      launch.environment["TARVEL_COM1"] = "fd:3";
      launch.descriptors.emplace_back(ends_[1], 3);
    } else {
      launch.environment["TARVEL_COM1"] = pty.SlaveName();
    }
    // The sysop's terminal is read all along, as a terminal emulator does.
    watcher_ = std::thread([this] {
      while (!watched_) sysop_.ReadFor(50);
    });
    door = std::make_unique<DoorProcess>(folder.Path(), launch);
    if (kind_ == LinkKind::kSocket) {
      ::close(ends_[1]);
      ends_[1] = -1;
    }
    caller = std::make_unique<Caller>(
        kind_ == LinkKind::kSocket ? ends_[0] : pty.Master(),
        kind_ == LinkKind::kSocket);
  }

  // The caller's side hangs up.
  void HangUp() {
    if (kind_ == LinkKind::kSocket) {
      ::close(ends_[0]);
      ends_[0] = -1;
    } else {
      pty.CloseMaster();
    }
  }

  // Drives the door to the moment: answers the ANSI request and presses
  // Enter at the pages' prompts as far as the moment needs.
  void Reach(Moment moment) {
    ASSERT_TRUE(caller->WaitFor(kCursorRequest, kDoorMs)) << caller->Wire();
    if (moment == Moment::kBeforeTheScreen) return;
    caller->Type(kCursorReply);
    ASSERT_TRUE(caller->WaitFor("Line 1 of", kDoorMs));
    if (moment == Moment::kInsideAPage) {
      ::usleep(200000);  // the caller stops reading; the page fills the line
      return;
    }
    ASSERT_TRUE(caller->WaitFor("to Exit", kDoorMs));
    if (moment == Moment::kAtAPagePrompt) return;
    caller->Type("\r");
    ASSERT_TRUE(caller->WaitFor("Line 22 of", kDoorMs));
    if (moment == Moment::kInsideTheNextPage) {
      ::usleep(200000);
      return;
    }
    ASSERT_TRUE(WaitForCount("to Exit", 2));
    caller->Type("\r");
    // The closing prompt: the pages' two and its own.
    ASSERT_TRUE(WaitForCount("to Continue", 3));
  }

  // Reads until `part` has come `count` times in all.
  bool WaitForCount(const std::string& part, std::size_t count) {
    for (int waited = 0; waited < kDoorMs; waited += 100) {
      if (fakes::CountOf(caller->Data(), part) >= count) return true;
      if (caller->Ended()) return false;
      caller->ReadFor(100);
    }
    return false;
  }

  void StopWatching() {
    watched_ = true;
    if (watcher_.joinable()) watcher_.join();
  }

  // The sysop's terminal, and the link's pty while the caller still holds
  // it, are as they were.
  void ExpectTerminalsAsTheyWere() {
    EXPECT_TRUE(
        fakes::SameTerminalSettings(console.SlaveSettings(), consoleBefore))
        << "the sysop's terminal was not restored";
    if (kind_ == LinkKind::kPty && pty.Master() >= 0) {
      EXPECT_TRUE(fakes::SameTerminalSettings(pty.SlaveSettings(), linkBefore))
          << "the link's terminal was not restored";
    }
  }

  void ExpectWrittenBack() {
    EXPECT_NE(fakes::InodeOf(folder.Path() / dropFile_), dropFileInode)
        << "not written back";
    std::vector<std::string> lines = tarvel::SplitLines(folder.Read(dropFile_));
    ASSERT_EQ(lines.size(), 52u);
    EXPECT_EQ(lines[9], "JANE CALLER");
    EXPECT_EQ(lines[16], "12-20-93");
    EXPECT_EQ(lines[47], "10");
    EXPECT_EQ(lines[48], "50");
  }

  // No temporary file of a write-back is left beside the drop file.
  void ExpectNoTemporary() {
    for (const auto& entry : std::filesystem::directory_iterator(
             (folder.Path() / dropFile_).parent_path()))
      EXPECT_EQ(entry.path().filename().string().find(".tmp"),
                std::string::npos)
          << entry.path();
  }

  ScratchFolder folder;
  PtyPair console;
  PtyPair pty;
  std::unique_ptr<DoorProcess> door;
  std::unique_ptr<Caller> caller;
  std::string dropFileBytes;
  ino_t dropFileInode = 0;
  termios consoleBefore{};
  termios linkBefore{};

 private:
  LinkKind kind_;
  std::string dropFile_;
  int ends_[2] = {-1, -1};
  Caller sysop_{console.Master(), false};
  std::atomic<bool> watched_ = false;
  std::thread watcher_;
};

struct MomentCase {
  const char* name;
  Moment moment;
};

const MomentCase kMoments[] = {
    {"BeforeTheScreen", Moment::kBeforeTheScreen},
    {"InsideAPage", Moment::kInsideAPage},
    {"AtAPagePrompt", Moment::kAtAPagePrompt},
    {"InsideTheNextPage", Moment::kInsideTheNextPage},
    {"AtTheClosingPrompt", Moment::kAtTheClosingPrompt},
};

class FaultDuringTheScreen
    : public ::testing::TestWithParam<std::tuple<LinkKind, Fault, MomentCase>> {
};

TEST_P(FaultDuringTheScreen, EndsInOrderWithTheDropFileWrittenBack) {
  const auto& [kind, fault, moment] = GetParam();
  FaultRun run(kind);
  run.Start();
  ASSERT_TRUE(run.door->Started());
  run.Reach(moment.moment);
  if (fault == Fault::kHangUp) {
    run.HangUp();
  } else {
    run.door->Signal(SIGTERM);
  }
  EXPECT_EQ(run.door->Wait(kDoorMs), 0);
  run.StopWatching();
  run.ExpectWrittenBack();
  run.ExpectNoTemporary();
  run.ExpectTerminalsAsTheyWere();
  EXPECT_FALSE(run.folder.Exists("TARVEL.ERR"))
      << run.folder.Read("TARVEL.ERR");
  // The denial had begun unless the fault came during ANSI detection.
  EXPECT_EQ(run.folder.Exists("NOWAY.TXT"),
            moment.moment != Moment::kBeforeTheScreen);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultDuringTheScreen,
    ::testing::Combine(::testing::Values(LinkKind::kSocket, LinkKind::kPty),
                       ::testing::Values(Fault::kHangUp, Fault::kSigterm),
                       ::testing::ValuesIn(kMoments)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param) == LinkKind::kSocket ? "Socket"
                                                                      : "Pty") +
             (std::get<1>(info.param) == Fault::kHangUp ? "_HangUp_"
                                                        : "_Sigterm_") +
             std::get<2>(info.param).name;
    });

// The write-back refused by the system. The tests run as root on CI, and
// root writes through every permission, so the sure refusal is a file-size
// limit (as `ulimit -f` in the BBS's start script): the temporary copy
// cannot be written whole. A folder that cannot be written is the second
// case where the system refuses it (read-only for an ordinary user, made
// immutable for root where the file system allows).

// Keeps the door's files below `bytes` from now on. The door itself must
// see to it that a write past the limit fails (EFBIG) rather than ending it
// by SIGXFSZ.
bool LimitFileSize(pid_t pid, rlim_t bytes) {
  rlimit limit{bytes, bytes};
  return ::prlimit(pid, RLIMIT_FSIZE, &limit, nullptr) == 0;
}

// Makes a folder refuse new entries; answers whether it now does (false
// when nothing here can stop this user).
class ClosedFolder {
 public:
  explicit ClosedFolder(std::filesystem::path folder)
      : folder_(std::move(folder)) {
    ::chmod(folder_.c_str(), 0555);
    if (!Refuses()) {
      fd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      int flags = 0;
      if (fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
        flags |= FS_IMMUTABLE_FL;
        immutable_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
      }
    }
  }
  ~ClosedFolder() {
    if (immutable_) {
      int flags = 0;
      ::ioctl(fd_, FS_IOC_GETFLAGS, &flags);
      flags &= ~FS_IMMUTABLE_FL;
      ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
    }
    if (fd_ >= 0) ::close(fd_);
    ::chmod(folder_.c_str(), 0755);
  }
  bool Refuses() {
    std::filesystem::path probe = folder_ / "probe";
    int fd =
        ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return true;
    ::close(fd);
    ::unlink(probe.c_str());
    return false;
  }

 private:
  std::filesystem::path folder_;
  int fd_ = -1;
  bool immutable_ = false;
};

struct RefusalCase {
  const char* name;
  bool fileSizeLimit;
  const char* logged;  // the error of the report in TARVEL.ERR
};

class RefusedWriteBack : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedWriteBack, OldDropFileStaysWholeAndTheErrorIsLogged) {
  const RefusalCase& refusal = GetParam();
  FaultRun run(LinkKind::kPty, "NODE1/DOOR.SYS");
  std::unique_ptr<ClosedFolder> closed;
  if (!refusal.fileSizeLimit) {
    closed = std::make_unique<ClosedFolder>(run.folder.Path() / "NODE1");
    if (!closed->Refuses())
      GTEST_SKIP() << "nothing on this file system refuses this user a write";
  }
  run.Start();
  ASSERT_TRUE(run.door->Started());
  run.Reach(Moment::kAtTheClosingPrompt);
  // The drop file takes about 250 bytes, the error line about 60.
  if (refusal.fileSizeLimit) {
    ASSERT_TRUE(LimitFileSize(run.door->Pid(), 128));
  }
  run.caller->Type("\r");
  EXPECT_EQ(run.door->Wait(kDoorMs), 0);
  run.StopWatching();
  EXPECT_EQ(run.folder.Read("NODE1/DOOR.SYS"), run.dropFileBytes);
  EXPECT_EQ(fakes::InodeOf(run.folder.Path() / "NODE1/DOOR.SYS"),
            run.dropFileInode);
  run.ExpectNoTemporary();
  run.ExpectTerminalsAsTheyWere();
  std::string log = run.folder.Read("TARVEL.ERR");
  EXPECT_EQ(fakes::CountOf(log, "\r\n"), 1u) << log;
  EXPECT_NE(log.find(refusal.logged), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RefusedWriteBack,
    ::testing::Values(
        RefusalCase{"FileSizeLimit", true, "Tarvelin: ERROR #  61  in Line"},
        RefusalCase{"FolderClosed", false, "Tarvelin: ERROR #  70  in Line"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
