// SPDX-License-Identifier: MIT
// The PC's disk: the file operations of DOS. Paths are DOS-style as they
// come from configuration and drop files ("\" or "/" as separators); an
// existing file or directory is found whatever the case of its name. Every
// operation answers the BASIC error number of its failure (53 file not
// found, 62 input past end, 70 permission denied, 61 disk full, 76 path not
// found, ...) or 0, so the caller can raise it at its own place.
//
// Every file the door opens must be a regular file, and no open ever waits
// (a FIFO without a writer, a device): anything else answers 75, "Path/File
// access error", the error DOS gives for a name it cannot open as a file
// (a directory, say).
//
// Two disks stand behind this interface: the host's file system
// (dosio/host_dos.h) and a disk held in memory (tests/support/memory_disk.h)
// for tests and fuzzers, as the clock has its host and virtual forms.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace dosio {

// A file open for reading from its start, taken a piece at a time, so that
// a file of any size is read in bounded memory.
class FileReader {
 public:
  virtual ~FileReader() = default;
  // Appends up to `limit` bytes to `bytes`; none at the end of the file.
  // Answers 0 or the error number of a failed read.
  virtual int Read(std::size_t limit, std::string& bytes) = 0;
  // Reads up to `size` bytes into `room`, which the caller owns and need not
  // have cleared; `got` is what was read, 0 at the end of the file. Answers
  // 0 or the error number. A reader on a real file reads straight into the
  // room; this one goes through Read.
  virtual int ReadInto(char* room, std::size_t size, std::size_t& got) {
    std::string bytes;
    int error = Read(size, bytes);
    bytes.copy(room, size);
    got = std::min(size, bytes.size());
    return error;
  }
};

// What tells one file from another, and a file from itself changed: the
// file system's device and number of the file (its inode), its length and
// the moment it was last written.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

class Disk {
 public:
  virtual ~Disk() = default;

  // The host path of a DOS path: separators turned to "/", and each existing
  // component matched without regard to case when the exact name is missing.
  virtual std::string ResolvePath(const std::string& dosPath) = 0;
  // The same path as a person finds it from anywhere (absolute on the
  // host), for the sysop's messages.
  virtual std::string FullPath(const std::string& dosPath) {
    return ResolvePath(dosPath);
  }
  // A file or directory of that name exists.
  virtual bool Exists(const std::string& dosPath) = 0;
  // The file can be opened for reading.
  virtual bool CanOpen(const std::string& dosPath) = 0;

  virtual int ReadFile(const std::string& dosPath, std::string& bytes) = 0;
  // Opens the file for reading a piece at a time.
  virtual int OpenReader(const std::string& dosPath,
                         std::unique_ptr<FileReader>& reader) = 0;
  // Replaces the file whole: written beside it, flushed, renamed over it,
  // keeping its permissions and owner. The old file stays whole on any
  // failure. A symbolic link stays a link: the file it leads to is the one
  // replaced, in that file's own folder.
  virtual int WriteFileAtomic(const std::string& dosPath,
                              const std::string& bytes) = 0;
  // Appends with one write, so several nodes can share the file.
  virtual int AppendFile(const std::string& dosPath,
                         const std::string& bytes) = 0;
  // The same for a log of the door's own (TARVEL.ERR), which names no file
  // of anyone else's: only a regular file is appended to (created when
  // missing); a symbolic link, even one to a regular file, answers 75 and
  // is left as it is. A disk without links appends as AppendFile does.
  virtual int AppendLog(const std::string& dosPath, const std::string& bytes) {
    return AppendFile(dosPath, bytes);
  }
  // Reads `length` bytes at `offset`; fewer when the file ends (62 when
  // nothing at all could be read).
  virtual int ReadAt(const std::string& dosPath, std::int64_t offset,
                     std::size_t length, std::string& bytes) = 0;
  // Writes bytes at `offset` of an existing file, in place, one write.
  virtual int WriteAt(const std::string& dosPath, std::int64_t offset,
                      const std::string& bytes) = 0;
  virtual int FileSize(const std::string& dosPath, std::int64_t& size) = 0;
  // The stamp of the file as it stands (the file a symbolic link leads
  // to); 53 when there is none.
  virtual int Stamp(const std::string& dosPath, FileStamp& stamp) = 0;
  virtual int Remove(const std::string& dosPath) = 0;
};

}  // namespace dosio
