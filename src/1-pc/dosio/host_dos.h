// SPDX-License-Identifier: MIT
// DOS services and the disk on a POSIX host: the environment, version and
// programs of the process, and the file system seen through DOS paths.
#pragma once

#include <functional>
#include <string>

#include "dosio/disk.h"
#include "dosio/dos.h"

namespace dosio {

class HostDos : public Dos {
 public:
  std::optional<std::string> GetEnv(const std::string& name) override;
  // The host answers as DOS 5.0 would.
  void GetVersion(int& major, int& minor) override;
  // Looks on PATH (a name without "/"), as the name stands and, since DOS
  // names are upper case and the program on the host may not be, in lower
  // case.
  std::optional<std::string> FindProgram(const std::string& name) override;
  int RunProgram(const std::vector<std::string>& words) override;
  void RunShell(serial::HostHandle terminal) override;
  // Nothing is written while standard error is the caller's link (the
  // host set-up tells, GuardStandardError), so a caller never reads what is
  // meant for the sysop; nor on a pipe, a file or a socket unless the sysop
  // asks for it (TARVEL_STDERR=on, for a BBS that logs a door's standard
  // error and sends it nowhere else). Standard error that is a terminal
  // may be the one the sysop's screen is painted on: what is meant for it
  // waits for FlushStandardError, when the screen has been given back.
  void WriteStandardError(const std::string& text) override;

  // Tells whether standard error is the caller's link, asked at each write.
  void GuardStandardError(std::function<bool()> isTheLink) {
    isTheLink_ = std::move(isTheLink);
  }
  // Writes what waited for the sysop's terminal to be itself again.
  void FlushStandardError();

 private:
  std::function<bool()> isTheLink_;
  std::string waiting_;
};

// The host's file system. Line files are replaced atomically; record files
// are written in place.
//
// A replaced file is written as an unnamed file (O_TMPFILE) in its folder
// and linked into place once it is whole and flushed, so that a door killed
// while it writes leaves nothing behind; a file that exists already is
// linked beside it and renamed over it. Where the file system has no
// unnamed files, the new file is written under a temporary name beside the
// old one and renamed over it, as every file system allows.
class HostDisk : public Disk {
 public:
  // `unnamedFiles` false writes every file the second way (tests show both).
  explicit HostDisk(bool unnamedFiles = true) : unnamedFiles_(unnamedFiles) {}

  std::string ResolvePath(const std::string& dosPath) override;
  std::string FullPath(const std::string& dosPath) override;
  bool Exists(const std::string& dosPath) override;
  bool CanOpen(const std::string& dosPath) override;
  int ReadFile(const std::string& dosPath, std::string& bytes) override;
  int OpenReader(const std::string& dosPath,
                 std::unique_ptr<FileReader>& reader) override;
  int WriteFileAtomic(const std::string& dosPath,
                      const std::string& bytes) override;
  int AppendFile(const std::string& dosPath, const std::string& bytes) override;
  int AppendLog(const std::string& dosPath, const std::string& bytes) override;
  int ReadAt(const std::string& dosPath, std::int64_t offset,
             std::size_t length, std::string& bytes) override;
  int WriteAt(const std::string& dosPath, std::int64_t offset,
              const std::string& bytes) override;
  int FileSize(const std::string& dosPath, std::int64_t& size) override;
  int Stamp(const std::string& dosPath, FileStamp& stamp) override;
  int Remove(const std::string& dosPath) override;

  // Runs while a replaced file is whole and flushed but not yet in place:
  // a test looks at the folder then, or ends the process there.
  void WhileWritten(std::function<void()> hook) {
    whileWritten_ = std::move(hook);
  }

 private:
  bool unnamedFiles_;
  std::function<void()> whileWritten_;
};

// Whether the sysop asks for reports on standard error that is no terminal
// (TARVEL_STDERR=on).
bool StandardErrorAsked(Dos& dos);

// The BASIC error number for a failed system call's errno.
int ErrorNumberOf(int error);

}  // namespace dosio
