// SPDX-License-Identifier: MIT
// The disk in memory of memory_disk.h.
#include "memory_disk.h"

#include <algorithm>
#include <string_view>

#include "dosio/dos_path.h"
#include "dosio/error_numbers.h"

namespace fakes {
namespace {

// A DOS path as the disk writes it: "/" and the names joined by "/" (the
// disk's root is also its current folder). One string: every file
// operation starts here.
std::string JoinedPath(std::string_view dosPath) {
  std::string joined;
  // The one extra byte is for the leading slash: "A/B" becomes "/A/B".
  joined.reserve(dosPath.size() + 1);
  dosio::DosNames names(dosPath);
  for (std::string_view name; names.Next(name);) (joined += '/') += name;
  if (joined.empty()) joined = "/";
  return joined;
}

// Folds only the ASCII letters, whatever the locale; other bytes must match exactly.
char Folded(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameWithoutCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char x, char y) { return Folded(x) == Folded(y); });
}

// Needs a path that begins with "/", as JoinedPath makes them: "/A/B" gives "/A", and "/A" gives
// "/".
std::string Parent(const std::string& resolved) {
  std::size_t slash = resolved.rfind('/');
  return slash == 0 ? "/" : resolved.substr(0, slash);
}

// A file's bytes, handed out a piece at a time.
class MemoryReader : public dosio::FileReader {
 public:
  // The reader owns its copy, so later writes to the file or its removal do not change what it
  // hands out.
  explicit MemoryReader(std::string bytes) : bytes_(std::move(bytes)) {}
  int Read(std::size_t limit, std::string& bytes) override {
    // Ten bytes read with a limit of 4 come as 4, 4 and 2. After that nothing is appended and the
    // result is still 0, so the end shows only in the missing bytes.
    std::size_t length = std::min(limit, bytes_.size() - position_);
    bytes.append(bytes_, position_, length);
    position_ += length;
    return 0;
  }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
};

}  // namespace

// Finds the name under which the disk holds a path, taking an exact match before one that differs
// in case. The other operations look up files_ and folders_ by this result.
std::string MemoryDisk::ResolvePath(const std::string& dosPath) {
  // Most names stand on the disk as they are written.
  std::string exact = JoinedPath(dosPath);
  if (files_.count(exact) != 0 || folders_.count(exact) != 0) return exact;
  return dosio::ResolveDosPath(
      dosPath, "/",
      [&](const std::string& folder, std::string_view name) -> std::string {
        // The folder given here is matched exactly and only the last name may differ in case. With
        // "/PCBOARD/USERS" on the disk, "pcboard" becomes "/PCBOARD" first, then "users" is sought
        // inside it.
        std::string next = dosio::PathIn(folder, name);
        if (files_.count(next) == 0 && folders_.count(next) == 0)
          if (std::optional<std::string> other = MatchWithoutCase(next))
            return std::move(*other);
        // A name with no match keeps its spelling, so a new file is created in the case the caller
        // wrote.
        return next;
      });
}

bool MemoryDisk::Exists(const std::string& dosPath) {
  // An empty path would join to "/", the root folder, and so seem to exist.
  if (dosPath.empty()) return false;
  std::string resolved = ResolvePath(dosPath);
  return files_.count(resolved) != 0 || IsFolder(resolved);
}

bool MemoryDisk::CanOpen(const std::string& dosPath) {
  if (dosPath.empty()) return false;
  return File(ResolvePath(dosPath)) != nullptr;
}

int MemoryDisk::ReadFile(const std::string& dosPath, std::string& bytes) {
  // Cleared before the checks, so a failed read leaves no old bytes behind.
  bytes.clear();
  std::string resolved = ResolvePath(dosPath);
  std::string* file = nullptr;
  if (int error = FileToUse(resolved, file)) return error;
  bytes = *file;
  return 0;
}

int MemoryDisk::OpenReader(const std::string& dosPath,
                           std::unique_ptr<dosio::FileReader>& reader) {
  std::string bytes;
  // The disk's own read: a disk built on this one counts its reads itself.
  if (int error = MemoryDisk::ReadFile(dosPath, bytes)) return error;
  reader = std::make_unique<MemoryReader>(std::move(bytes));
  return 0;
}

void MemoryDisk::Plant(const Fault& fault) { faults_.push_back({fault}); }

// Counts this step against each fault that matches it and returns the error that is due, or 0.
// With nth 2 the first match passes and the second fails; the third passes again unless `after` is
// set.
int MemoryDisk::PlantedError(Step step, const std::string& resolved) {
  int error = 0;
  for (Planted& planted : faults_) {
    const Fault& fault = planted.fault;
    // An empty path matches every file. Others are resolved at each call, so a fault may be
    // planted in another case or before its file exists.
    if (fault.step != step ||
        (!fault.path.empty() && ResolvePath(fault.path) != resolved))
      continue;
    ++planted.seen;
    // The loop goes on after an error is found, so that later faults are counted too; the error of
    // the fault planted first wins.
    if (planted.seen == fault.nth || (fault.after && planted.seen > fault.nth))
      error = error == 0 ? fault.error : error;
  }
  return error;
}

int MemoryDisk::WriteFileAtomic(const std::string& dosPath,
                                const std::string& bytes) {
  std::string resolved = ResolvePath(dosPath);
  // All checks come before the bytes change, so a failure leaves the old file whole. A write
  // refused here reaches no fault's count, and the rename is counted only once the write step has
  // passed.
  if (int error = WriteError(resolved)) return error;
  if (int error = PlantedError(Step::kWrite, resolved)) return error;
  if (int error = PlantedError(Step::kRename, resolved)) return error;
  files_[resolved] = bytes;
  // A rename puts a new file in the old one's place, so this is noted as made, where AppendFile
  // and WriteAt note a write.
  NoteMade(resolved);
  return 0;
}

int MemoryDisk::AppendFile(const std::string& dosPath,
                           const std::string& bytes) {
  std::string resolved = ResolvePath(dosPath);
  if (int error = WriteError(resolved)) return error;
  if (int error = PlantedError(Step::kWrite, resolved)) return error;
  // The lookup creates an empty file when there is none, so appending can start a file, provided
  // its folder exists.
  files_[resolved] += bytes;
  NoteWritten(resolved);
  return 0;
}

int MemoryDisk::ReadAt(const std::string& dosPath, std::int64_t offset,
                       std::size_t length, std::string& bytes) {
  bytes.clear();
  std::string resolved = ResolvePath(dosPath);
  std::string* file = nullptr;
  if (int error = FileToUse(resolved, file)) return error;
  // The sign is tested before the cast, as a negative offset would turn into a huge one. substr
  // stops at the end: offset 8 and length 4 in a ten-byte file give 2 bytes.
  if (offset >= 0 && static_cast<std::uint64_t>(offset) < file->size())
    bytes = file->substr(static_cast<std::size_t>(offset), length);
  // A short read succeeds; only a read that gets nothing although bytes were asked for is past the
  // end.
  return bytes.empty() && length > 0 ? dosio::kInputPastEnd : 0;
}

int MemoryDisk::WriteAt(const std::string& dosPath, std::int64_t offset,
                        const std::string& bytes) {
  std::string resolved = ResolvePath(dosPath);
  std::string* file = nullptr;
  // Unlike AppendFile, this needs a file that is already there.
  if (int error = FileToUse(resolved, file)) return error;
  if (offset < 0) return dosio::kBadRecordNumber;
  if (int error = PlantedError(Step::kWrite, resolved)) return error;
  std::size_t at = static_cast<std::size_t>(offset);
  // As on the host, a write past the end fills the gap with NULs.
  if (file->size() < at + bytes.size()) file->resize(at + bytes.size(), '\0');
  // With ten bytes in the file, 3 bytes at offset 12 grow it to 15 and leave bytes 10 and 11 NUL.
  // A write inside the file keeps its length and the bytes around it.
  file->replace(at, bytes.size(), bytes);
  NoteWritten(resolved);
  return 0;
}

int MemoryDisk::FileSize(const std::string& dosPath, std::int64_t& size) {
  size = 0;
  std::string resolved = ResolvePath(dosPath);
  std::string* file = nullptr;
  if (int error = FileToUse(resolved, file)) return error;
  size = static_cast<std::int64_t>(file->size());
  return 0;
}

int MemoryDisk::Stamp(const std::string& dosPath, dosio::FileStamp& stamp) {
  std::string resolved = ResolvePath(dosPath);
  std::string* file = nullptr;
  if (int error = FileToUse(resolved, file)) return error;
  const Made& made = made_[resolved];
  stamp = {.inode = made.number,
           .size = static_cast<std::int64_t>(file->size()),
           .modifiedNs = static_cast<std::int64_t>(made.written)};
  return 0;
}

int MemoryDisk::Remove(const std::string& dosPath) {
  std::string resolved = ResolvePath(dosPath);
  if (IsFolder(resolved)) return dosio::kPathFileAccessError;
  if (files_.erase(resolved) == 0) return dosio::kFileNotFound;
  // The record goes with the file, so that a later file of this name does not take over its stamp.
  made_.erase(resolved);
  return 0;
}

// Sets up a file directly: missing folders are created, the case is kept as written, and planted
// faults are neither counted nor applied.
void MemoryDisk::Put(const std::string& path, const std::string& bytes) {
  std::string joined = JoinedPath(path);
  if (joined == "/") return;
  // The search starts at 1 to pass the leading slash: "/A/B/C" adds "/A" and "/A/B".
  for (std::size_t slash = joined.find('/', 1); slash != std::string::npos;
       slash = joined.find('/', slash + 1))
    folders_.insert(joined.substr(0, slash));
  files_[joined] = bytes;
  NoteMade(joined);
}

void MemoryDisk::MakeFolder(const std::string& path) {
  std::string joined = JoinedPath(path);
  for (std::size_t slash = joined.find('/', 1); slash != std::string::npos;
       slash = joined.find('/', slash + 1))
    folders_.insert(joined.substr(0, slash));
  // The loop adds only the folders above; the last name has no slash after it.
  folders_.insert(joined);
}

// Looks up the exact spelling without ResolvePath, so a test can tell which case a file was stored
// in.
std::optional<std::string> MemoryDisk::Contents(const std::string& path) const {
  auto found = files_.find(JoinedPath(path));
  if (found == files_.end()) return std::nullopt;
  return found->second;
}

std::vector<std::string> MemoryDisk::Names(const std::string& folder) const {
  std::string resolved = JoinedPath(folder);
  // The closing slash keeps "/AB" from passing as something inside "/A".
  std::string prefix = resolved == "/" ? "/" : resolved + "/";
  std::vector<std::string> names;
  auto add = [&](const std::string& path) {
    // Takes direct children only: for "/A", the path "/A/B" gives "B", while "/A/B/C" has a
    // further slash and is left out. The size test leaves out the root itself.
    if (path.size() > prefix.size() && path.starts_with(prefix) &&
        path.find('/', prefix.size()) == std::string::npos)
      names.push_back(path.substr(prefix.size()));
  };
  for (const auto& [path, bytes] : files_) add(path);
  for (const std::string& path : folders_) add(path);
  return names;
}

bool MemoryDisk::HasFolder(const std::string& path) const {
  return IsFolder(JoinedPath(path));
}

std::optional<std::string> MemoryDisk::MatchWithoutCase(
    const std::string& path) const {
  // Names of another case have the same length and the same folder.
  std::size_t folderEnd = path.rfind('/') + 1;
  // The length is compared first as the cheapest test. The folder part must be equal byte for
  // byte, since ResolvePath has settled its case already.
  auto matches = [&](const std::string& other) {
    return other.size() == path.size() &&
           other.compare(0, folderEnd, path, 0, folderEnd) == 0 &&
           other.find('/', folderEnd) == std::string::npos &&
           SameWithoutCase(other, path);
  };
  // Files are searched before folders, so a file wins when both differ from the name only in case.
  for (const auto& [other, bytes] : files_)
    if (matches(other)) return other;
  for (const std::string& other : folders_)
    if (matches(other)) return other;
  return std::nullopt;
}

std::string* MemoryDisk::File(const std::string& resolved) {
  auto found = files_.find(resolved);
  // Points at the stored bytes themselves, which lets WriteAt change the file in place.
  return found == files_.end() ? nullptr : &found->second;
}

int MemoryDisk::FileToUse(const std::string& resolved, std::string*& file) {
  // A folder is refused before `file` is set, so callers may use the pointer only when the result
  // is 0.
  if (IsFolder(resolved)) return dosio::kPathFileAccessError;
  file = File(resolved);
  return file == nullptr ? dosio::kFileNotFound : 0;
}

bool MemoryDisk::IsFolder(const std::string& resolved) const {
  return folders_.count(resolved) != 0;
}

int MemoryDisk::WriteError(const std::string& resolved) const {
  if (IsFolder(resolved)) return dosio::kPathFileAccessError;
  // A file in the root needs "/" itself to be in folders_. A missing folder gives the same error
  // as a missing file.
  if (!IsFolder(Parent(resolved))) return dosio::kFileNotFound;
  return 0;
}

}  // namespace fakes
