// SPDX-License-Identifier: MIT
// A disk held in memory, behind the same interface as the host's: for
// tests and fuzzers, which then run without a scratch folder and without a
// system call per file. It keeps files and folders under one root, which is
// also the current folder: "DOOR.SYS", "/DOOR.SYS" and "C:\DOOR.SYS" name
// the same file. Names are matched as the host disk matches them: exactly,
// else without regard to case. Failures answer the error numbers the host
// disk answers for the same case (53 a missing file or folder, 75 a folder
// where a file is wanted, 62 a read at or past the end), and a test can
// plant a failure of one step on one file.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dosio/disk.h"
#include "dosio/error_numbers.h"

namespace fakes {

class MemoryDisk : public dosio::Disk {
 public:
  // The path as the disk keeps it: "/" and the components, each matched
  // without regard to case when the exact name is missing.
  std::string ResolvePath(const std::string& dosPath) override;
  bool Exists(const std::string& dosPath) override;
  bool CanOpen(const std::string& dosPath) override;
  int ReadFile(const std::string& dosPath, std::string& bytes) override;
  // A reader of the file's bytes as they stand when it is opened.
  int OpenReader(const std::string& dosPath,
                 std::unique_ptr<dosio::FileReader>& reader) override;
  int WriteFileAtomic(const std::string& dosPath,
                      const std::string& bytes) override;
  int AppendFile(const std::string& dosPath, const std::string& bytes) override;
  int ReadAt(const std::string& dosPath, std::int64_t offset,
             std::size_t length, std::string& bytes) override;
  int WriteAt(const std::string& dosPath, std::int64_t offset,
              const std::string& bytes) override;
  int FileSize(const std::string& dosPath, std::int64_t& size) override;
  // A file's number is given when the file is made or replaced whole; each
  // write to it counts as its modification.
  int Stamp(const std::string& dosPath, dosio::FileStamp& stamp) override;
  int Remove(const std::string& dosPath) override;

  // Setting the disk up and looking at it, by exact name: a file put with
  // its folders, a folder made with its parents, a file's bytes, the names
  // in a folder.
  void Put(const std::string& path, const std::string& bytes);
  void MakeFolder(const std::string& path);
  std::optional<std::string> Contents(const std::string& path) const;
  std::vector<std::string> Names(const std::string& folder) const;
  bool HasFolder(const std::string& path) const;
  // Every file on the disk with its bytes, by its path.
  const std::map<std::string, std::string>& Files() const { return files_; }

  // The steps of a write that can fail. A file replaced whole is written
  // beside itself (a write) and renamed over the old one (a rename), and
  // either failing leaves the old file whole; an append and a write in
  // place are a write each.
  enum class Step { kWrite, kRename };
  // A failure planted where a test asks for it: the `nth` step of its kind
  // on the file `path` (on any file when empty; the name matched as the
  // disk matches names) answers `error`, and every later one too when
  // `after` is set (a disk that stays full).
  struct Fault {
    Step step = Step::kWrite;
    std::string path{};
    int nth = 1;
    int error = dosio::kDiskFull;
    bool after = false;
  };
  void Plant(const Fault& fault);

 private:
  // The name of a file or folder that differs from `path` only in case.
  std::optional<std::string> MatchWithoutCase(const std::string& path) const;
  // A file of that resolved name, or nullptr.
  std::string* File(const std::string& resolved);
  // The file of that resolved name into `file` for a read or a write in
  // place: 75 when it is a folder, 53 when there is none, else 0.
  int FileToUse(const std::string& resolved, std::string*& file);
  bool IsFolder(const std::string& resolved) const;
  // The error of writing a file of that resolved name: 53 when its folder
  // is missing, 75 when it is a folder, else 0.
  int WriteError(const std::string& resolved) const;

  // The error a planted fault gives this step on that file, else 0.
  int PlantedError(Step step, const std::string& resolved);

  struct Planted {
    Fault fault;
    int seen = 0;  // the steps of its kind on its file so far
  };
  std::vector<Planted> faults_;
  std::map<std::string, std::string> files_;
  // Each file's number and the count of its last write, by resolved name,
  // from one counter of the disk's steps.
  struct Made {
    std::uint64_t number = 0;
    std::uint64_t written = 0;
  };
  std::map<std::string, Made> made_;
  std::uint64_t steps_ = 0;
  // A file made (or replaced whole), a file written to.
  void NoteMade(const std::string& resolved) {
    made_[resolved] = {++steps_, steps_};
  }
  void NoteWritten(const std::string& resolved) {
    Made& made = made_[resolved];
    if (made.number == 0) made.number = ++steps_;
    made.written = ++steps_;
  }
  std::set<std::string> folders_{"/"};
};

}  // namespace fakes
