// SPDX-License-Identifier: MIT
// DOS services and the disk on the POSIX host.
#include "dosio/host_dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "dosio/dos_path.h"
#include "dosio/error_numbers.h"

extern char** environ;

namespace dosio {
namespace {

// Finds `name` in `directory`, exactly or else without regard to case. The
// directory is read with getdents64 into a small buffer rather than through
// opendir, whose 32 KiB buffer would stay resident in a waiting door's heap.
std::string MatchComponent(const std::string& directory,
                           std::string_view name) {
  std::string exact = PathIn(directory, name);
  struct stat info;
  if (name == ".." || ::lstat(exact.c_str(), &info) == 0) return exact;
  int fd = ::open(directory.empty() ? "." : directory.c_str(),
                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return exact;
  const std::string wanted(name);
  std::string found;
  // Room for a few entries, and at least one of the longest name.
  alignas(dirent64) char entries[2048];
  ssize_t filled;
  while (found.empty() &&
         (filled = ::getdents64(fd, entries, sizeof entries)) > 0) {
    for (ssize_t at = 0; at < filled;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
      if (::strcasecmp(entry->d_name, wanted.c_str()) == 0) {
        found = entry->d_name;
        break;
      }
      at += entry->d_reclen;
    }
  }
  ::close(fd);
  if (found.empty()) return exact;
  return PathIn(directory, found);
}

int OpenError() { return ErrorNumberOf(errno); }

// What DOS answers for a name it cannot open as a file.
constexpr int kNotAFile = kPathFileAccessError;

// How many symbolic links a write-back follows before it gives up.
constexpr int kMostLinks = 40;

// Opens one of the door's files for reading or for writing in place. The
// open never waits (O_NONBLOCK: a FIFO without a writer, a terminal without
// carrier), and only a regular file is taken: a FIFO, a device or a
// directory answers kNotAFile. Answers the descriptor, or -1 with `error`.
int OpenRegular(const std::string& path, int flags, int& error) {
  struct stat info;
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    error = kNotAFile;
    return -1;
  }
  int fd =
      ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) {
    // ENXIO: a FIFO without a reader, a device without its hardware.
    // ELOOP under O_NOFOLLOW: a symbolic link where none is taken.
    bool notAFile =
        errno == ENXIO || (errno == ELOOP && (flags & O_NOFOLLOW) != 0);
    error = notAFile ? kNotAFile : OpenError();
    return -1;
  }
  // The name may have been changed between the look and the open.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    error = kNotAFile;
    return -1;
  }
  // A regular file never makes a read wait; its reads and writes go as usual.
  int fileFlags = ::fcntl(fd, F_GETFL);
  if (fileFlags >= 0) ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK);
  error = 0;
  return fd;
}

// Reads once, again after a signal; answers the count or -1.
ssize_t ReadOnce(int fd, char* buffer, std::size_t length) {
  for (;;) {
    ssize_t got = ::read(fd, buffer, length);
    if (got >= 0 || errno != EINTR) return got;
  }
}

class HostFileReader : public FileReader {
 public:
  explicit HostFileReader(int fd) : fd_(fd) { Measure(); }
  ~HostFileReader() override { ::close(fd_); }
  HostFileReader(const HostFileReader&) = delete;
  HostFileReader& operator=(const HostFileReader&) = delete;

  int Read(std::size_t limit, std::string& bytes) override {
    // Room for what the file holds from here and one byte more, up to the
    // limit: a small file takes no more memory than its length (a read
    // into room makes every byte of it resident). At the end the file is
    // measured again, so one that grew meanwhile is read on all the same.
    if (position_ >= size_) Measure();
    std::size_t room = std::min<std::size_t>(
        limit, position_ < size_ ? size_ - position_ + 1 : 1);
    std::size_t before = bytes.size();
    bytes.resize(before + room);
    ssize_t got = ReadOnce(fd_, bytes.data() + before, room);
    std::size_t taken = got > 0 ? static_cast<std::size_t>(got) : 0;
    bytes.resize(before + taken);
    position_ += taken;
    return got < 0 ? ErrorNumberOf(errno) : 0;
  }

  int ReadInto(char* room, std::size_t size, std::size_t& got) override {
    ssize_t read = ReadOnce(fd_, room, size);
    got = read > 0 ? static_cast<std::size_t>(read) : 0;
    position_ += got;
    return read < 0 ? ErrorNumberOf(errno) : 0;
  }

 private:
  void Measure() {
    struct stat info;
    if (::fstat(fd_, &info) == 0 && info.st_size > 0)
      size_ = static_cast<std::size_t>(info.st_size);
  }

  int fd_;
  std::size_t size_ = 0;      // the file's length when last measured
  std::size_t position_ = 0;  // the bytes read so far
};

// The file a write-back replaces: the end of a chain of symbolic links
// (sysops link a node's files into place), so that the link stays a link
// and the file it leads to gets the new contents. Answers "" for a chain
// that never ends.
std::string FileBehindLinks(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < kMostLinks; ++hop) {
    struct stat info;
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
      return current;
    std::string target(PATH_MAX, '\0');
    ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
    if (length < 0) return current;
    target.resize(static_cast<std::size_t>(length));
    if (!target.starts_with("/")) {
      std::size_t slash = current.rfind('/');
      if (slash != std::string::npos)
        target.insert(0, current.substr(0, slash + 1));
    }
    current = target;
  }
  return "";
}

bool WriteAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    ssize_t written = ::write(fd, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

int ErrorNumberOf(int error) {
  switch (error) {
    case 0:
      return 0;
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // past the file-size limit (ulimit -f): the space allowed
      return kDiskFull;
    case EISDIR:
      return kPathFileAccessError;
    case ENAMETOOLONG:
      return kBadFileName;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    default:
      return kDeviceIoError;
  }
}

std::optional<std::string> HostDos::GetEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void HostDos::GetVersion(int& major, int& minor) {
  major = 5;
  minor = 0;
}

std::string HostDisk::FullPath(const std::string& dosPath) {
  std::string path = ResolvePath(dosPath);
  if (path.starts_with("/")) return path;
  while (path.starts_with("./")) path.erase(0, 2);
  char folder[PATH_MAX];
  if (::getcwd(folder, sizeof folder) == nullptr) return path;
  std::string full = folder;
  if (!full.ends_with("/")) full += '/';
  return full + path;
}

std::string HostDisk::ResolvePath(const std::string& dosPath) {
  // A relative path stays relative: the door's folder is the current one.
  std::string path = ResolveDosPath(dosPath, "", MatchComponent);
  // A path of no names but "." is the current folder itself.
  if (path.empty() && !dosPath.empty()) path = ".";
  return path;
}

bool HostDisk::Exists(const std::string& dosPath) {
  if (dosPath.empty()) return false;
  struct stat info;
  return ::stat(ResolvePath(dosPath).c_str(), &info) == 0;
}

bool HostDisk::CanOpen(const std::string& dosPath) {
  if (dosPath.empty()) return false;
  int error = 0;
  int fd = OpenRegular(ResolvePath(dosPath), O_RDONLY, error);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

int HostDisk::ReadFile(const std::string& dosPath, std::string& bytes) {
  bytes.clear();
  std::unique_ptr<FileReader> reader;
  if (int error = HostDisk::OpenReader(dosPath, reader); error != 0)
    return error;
  constexpr std::size_t kPiece = 65536;
  for (;;) {
    std::size_t before = bytes.size();
    if (int error = reader->Read(kPiece, bytes); error != 0) {
      bytes.clear();
      return error;
    }
    if (bytes.size() == before) return 0;
  }
}

int HostDisk::OpenReader(const std::string& dosPath,
                         std::unique_ptr<FileReader>& reader) {
  reader.reset();
  int error = 0;
  int fd = OpenRegular(ResolvePath(dosPath), O_RDONLY, error);
  if (fd < 0) return error;
  reader = std::make_unique<HostFileReader>(fd);
  return 0;
}

namespace {

// The new file gets the old one's owner and permissions, or, where there
// was none, those the door's umask gives.
void KeepOwnerAndMode(int fd, const struct stat* old) {
  if (old != nullptr) {
    // The owner first: a change of owner clears the set-id bits of a mode.
    // Only root can give a file to another user; the group is kept where
    // the door's user may keep it.
    if (::fchown(fd, old->st_uid, old->st_gid) != 0)
      (void)!::fchown(fd, static_cast<uid_t>(-1), old->st_gid);
    ::fchmod(fd, old->st_mode & 07777);
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
}

// Writes the whole new file and flushes it to the disk; answers 0 or the
// error number. The descriptor stays open.
int WriteAndFlush(int fd, const std::string& bytes) {
  if (!WriteAll(fd, bytes.data(), bytes.size()) || ::fsync(fd) != 0)
    return ErrorNumberOf(errno);
  return 0;
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A name beside `path` that no file has yet, for the moment before a
// rename: the path, ".tmp" and six random letters or digits.
std::string TemporaryName(const std::string& path) {
  constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[6] = {};
  if (::getrandom(random, sizeof random, 0) != sizeof random) {
    // No random bytes: the process and a counter still make a name that
    // a retry can change.
    static_assert(sizeof(pid_t) <= sizeof random);
    pid_t pid = ::getpid();
    std::memcpy(random, &pid, sizeof pid);
  }
  std::string name = path + ".tmp";
  for (unsigned char byte : random) name += kLetters[byte % 62];
  return name;
}

// Links the unnamed file `fd` under `name`; false (with errno) when it
// cannot be linked there. Through /proc, which needs no privilege; else by
// the descriptor itself, which needs CAP_DAC_READ_SEARCH.
bool LinkUnnamed(int fd, const std::string& name) {
  std::string byProc = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, byProc.c_str(), AT_FDCWD, name.c_str(),
               AT_SYMLINK_FOLLOW) == 0)
    return true;
  if (errno == EEXIST) return false;
  return ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
}

// How far the write of an unnamed file came.
enum class Unnamed { kPlaced, kFailed, kCannotLink };

// Puts the written unnamed file in place: under the name itself where no
// file stands there (nothing is ever seen but the whole file), else under
// a temporary name beside it and renamed over the old one, the one moment
// at which a kill can leave a file behind.
Unnamed PlaceUnnamed(int fd, const std::string& path, bool existed,
                     int& error) {
  if (!existed) {
    if (LinkUnnamed(fd, path)) return Unnamed::kPlaced;
    // Another program made the file meanwhile: it is replaced as any is.
    if (errno != EEXIST) return Unnamed::kCannotLink;
  }
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string temporary = TemporaryName(path);
    if (!LinkUnnamed(fd, temporary)) {
      if (errno == EEXIST) continue;
      return Unnamed::kCannotLink;
    }
    if (::rename(temporary.c_str(), path.c_str()) == 0) return Unnamed::kPlaced;
    error = ErrorNumberOf(errno);
    ::unlink(temporary.c_str());
    return Unnamed::kFailed;
  }
  error = kDeviceIoError;
  return Unnamed::kFailed;
}

}  // namespace

int HostDisk::WriteFileAtomic(const std::string& dosPath,
                              const std::string& bytes) {
  std::string path = FileBehindLinks(ResolvePath(dosPath));
  if (path.empty()) return kNotAFile;
  struct stat info;
  bool existed = ::stat(path.c_str(), &info) == 0;
  if (existed && !S_ISREG(info.st_mode)) return kNotAFile;
  const struct stat* old = existed ? &info : nullptr;
  if (unnamedFiles_) {
    // The new file has no name until it is whole, so a door killed while
    // it writes leaves nothing behind. A file system without unnamed files
    // refuses the open; the file is then written as below.
    int fd =
        ::open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
      KeepOwnerAndMode(fd, old);
      int error = WriteAndFlush(fd, bytes);
      if (error == 0 && whileWritten_) whileWritten_();
      Unnamed placed = error == 0 ? PlaceUnnamed(fd, path, existed, error)
                                  : Unnamed::kFailed;
      ::close(fd);
      if (placed == Unnamed::kPlaced) return 0;
      if (placed == Unnamed::kFailed) return error;
    }
  }
  // Written under a temporary name beside the file and renamed over it.
  std::string temporary = path + ".tmpXXXXXX";
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) return OpenError();
  KeepOwnerAndMode(fd, old);
  int error = WriteAndFlush(fd, bytes);
  if (error == 0 && whileWritten_) whileWritten_();
  if (::close(fd) != 0 && error == 0) error = ErrorNumberOf(errno);
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0)
    error = ErrorNumberOf(errno);
  if (error != 0) {
    ::unlink(temporary.c_str());
    return error;
  }
  return 0;
}

namespace {

int AppendOpened(const std::string& path, int flags, const std::string& bytes) {
  int error = 0;
  int fd = OpenRegular(path, O_WRONLY | O_APPEND | O_CREAT | flags, error);
  if (fd < 0) return error;
  bool ok = WriteAll(fd, bytes.data(), bytes.size());
  error = ok ? 0 : ErrorNumberOf(errno);
  ::close(fd);
  return error;
}

}  // namespace

int HostDisk::AppendFile(const std::string& dosPath, const std::string& bytes) {
  return AppendOpened(ResolvePath(dosPath), 0, bytes);
}

int HostDisk::AppendLog(const std::string& dosPath, const std::string& bytes) {
  // O_NOFOLLOW: a link as the last component fails the open (ELOOP), also
  // a link that leads nowhere, which O_CREAT would otherwise create.
  return AppendOpened(ResolvePath(dosPath), O_NOFOLLOW, bytes);
}

int HostDisk::ReadAt(const std::string& dosPath, std::int64_t offset,
                     std::size_t length, std::string& bytes) {
  bytes.assign(length, '\0');
  int openError = 0;
  int fd = OpenRegular(ResolvePath(dosPath), O_RDONLY, openError);
  if (fd < 0) return openError;
  std::size_t total = 0;
  while (total < length) {
    ssize_t got = ::pread(fd, bytes.data() + total, length - total,
                          offset + static_cast<std::int64_t>(total));
    if (got < 0) {
      if (errno == EINTR) continue;
      int error = ErrorNumberOf(errno);
      ::close(fd);
      return error;
    }
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
  }
  ::close(fd);
  bytes.resize(total);
  return total == 0 && length > 0 ? kInputPastEnd : 0;
}

int HostDisk::WriteAt(const std::string& dosPath, std::int64_t offset,
                      const std::string& bytes) {
  int error = 0;
  int fd = OpenRegular(ResolvePath(dosPath), O_WRONLY, error);
  if (fd < 0) return error;
  std::size_t total = 0;
  while (total < bytes.size()) {
    ssize_t put = ::pwrite(fd, bytes.data() + total, bytes.size() - total,
                           offset + static_cast<std::int64_t>(total));
    if (put < 0) {
      if (errno == EINTR) continue;
      error = ErrorNumberOf(errno);
      break;
    }
    total += static_cast<std::size_t>(put);
  }
  if (::close(fd) != 0 && error == 0) error = ErrorNumberOf(errno);
  return error;
}

int HostDisk::Stamp(const std::string& dosPath, FileStamp& stamp) {
  struct stat info;
  if (::stat(ResolvePath(dosPath).c_str(), &info) != 0) return OpenError();
  stamp.device = static_cast<std::uint64_t>(info.st_dev);
  stamp.inode = static_cast<std::uint64_t>(info.st_ino);
  stamp.size = static_cast<std::int64_t>(info.st_size);
  stamp.modifiedNs =
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 +
      info.st_mtim.tv_nsec;
  return 0;
}

int HostDisk::FileSize(const std::string& dosPath, std::int64_t& size) {
  struct stat info;
  size = 0;
  if (::stat(ResolvePath(dosPath).c_str(), &info) != 0) return OpenError();
  if (!S_ISREG(info.st_mode)) return kNotAFile;
  size = info.st_size;
  return 0;
}

int HostDisk::Remove(const std::string& dosPath) {
  if (::unlink(ResolvePath(dosPath).c_str()) != 0) return OpenError();
  return 0;
}

std::optional<std::string> HostDos::FindProgram(const std::string& name) {
  if (name.empty()) return std::nullopt;
  std::vector<std::string> names{name};
  std::string lower = name;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lower != name) names.push_back(lower);
  auto runnable = [](const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
  };
  // As the shell and posix_spawnp search: PATH's folders in order, an empty
  // entry meaning the current folder; without PATH the system's default.
  const char* variable = std::getenv("PATH");
  std::string path = variable ? variable : "/bin:/usr/bin";
  for (const std::string& candidate : names) {
    if (candidate.find('/') != std::string::npos) {
      if (runnable(candidate)) return candidate;
      continue;
    }
    std::size_t start = 0;
    for (;;) {
      std::size_t end = path.find(':', start);
      std::string folder = path.substr(start, end - start);
      std::string full = (folder.empty() ? "." : folder) + "/" + candidate;
      if (runnable(full)) return full;
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  return std::nullopt;
}

int HostDos::RunProgram(const std::vector<std::string>& words) {
  if (words.empty()) return -1;
  std::optional<std::string> program = FindProgram(words[0]);
  if (!program) return -1;
  std::vector<char*> argv;
  for (const std::string& word : words)
    argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The program must not talk to the caller's link or the sysop's screen.
  for (int fd = 0; fd <= 2; ++fd)
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null",
                                     fd == 0 ? O_RDONLY : O_WRONLY, 0);
  int result = -1;
  pid_t pid;
  if (posix_spawn(&pid, program->c_str(), &actions, nullptr, argv.data(),
                  environ) == 0) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result = WIFEXITED(status) ? WEXITSTATUS(status) : 255;
  }
  posix_spawn_file_actions_destroy(&actions);
  return result;
}

void HostDos::RunShell(serial::HostHandle terminal) {
  int terminalFd = terminal.Descriptor();
  const char* shell = std::getenv("SHELL");
  if (shell == nullptr || *shell == '\0') shell = "/bin/sh";
  pid_t pid = ::fork();
  if (pid < 0) return;
  if (pid == 0) {
    if (terminalFd >= 0) {
      ::dup2(terminalFd, 0);
      ::dup2(terminalFd, 1);
      ::dup2(terminalFd, 2);
    }
    ::execl(shell, shell, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

void HostDos::WriteStandardError(const std::string& text) {
  if (isTheLink_ && isTheLink_()) return;
  if (::isatty(STDERR_FILENO) == 1) {
    waiting_ += text;
    return;
  }
  // A pipe or a file is read by whoever holds its other end, and under a
  // BBS that may be the caller (Synchronet sends a door's standard error
  // on): written only when the sysop asks for it.
  if (!StandardErrorAsked(*this)) return;
  // One write, so that the notice is not split among other programs' output.
  [[maybe_unused]] ssize_t written =
      ::write(STDERR_FILENO, text.data(), text.size());
}

bool StandardErrorAsked(Dos& dos) {
  return dos.GetEnv("TARVEL_STDERR").value_or("") == "on";
}

void HostDos::FlushStandardError() {
  if (waiting_.empty()) return;
  [[maybe_unused]] ssize_t written =
      ::write(STDERR_FILENO, waiting_.data(), waiting_.size());
  waiting_.clear();
}

}  // namespace dosio
