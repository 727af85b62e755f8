// SPDX-License-Identifier: MIT
// The dry-run PC of dry_run.h.
#include "check/dry_run.h"

#include <algorithm>

namespace check {

bool SkippingClock::Wait(int ms, std::span<const serial::HostHandle>) {
  // A negative wait counts as zero, so SteadyMs never loses time here: Wait(250) then Wait(-5)
  // leaves 250 skipped.
  skippedMs_ += std::max(ms, 0);
  return false;
}

// Compares resolved host paths after redirection, so two DOS names that resolve to the same path
// are listed once, at the place of the first read.
void DryRunDisk::NoteRead(const std::string& dosPath) {
  std::string path = host_.ResolvePath(Mapped(dosPath));
  if (std::find(filesRead_.begin(), filesRead_.end(), path) == filesRead_.end())
    filesRead_.push_back(path);
}

int DryRunDisk::ReadFile(const std::string& dosPath, std::string& bytes) {
  int error = host_.ReadFile(Mapped(dosPath), bytes);
  if (error == 0) NoteRead(dosPath);
  return error;
}

int DryRunDisk::OpenReader(const std::string& dosPath,
                           std::unique_ptr<dosio::FileReader>& reader) {
  int error = host_.OpenReader(Mapped(dosPath), reader);
  // A successful open counts as a read, even if the reader is never used.
  if (error == 0) NoteRead(dosPath);
  return error;
}

int DryRunDisk::ReadAt(const std::string& dosPath, std::int64_t offset,
                       std::size_t length, std::string& bytes) {
  int error = host_.ReadAt(Mapped(dosPath), offset, length, bytes);
  if (error == 0) NoteRead(dosPath);
  return error;
}

int DryRunDisk::WriteFileAtomic(const std::string& dosPath,
                                const std::string& bytes) {
  // The host file stays as it was, so a later ReadFile of this path does not see these bytes.
  writes_.push_back({Write::Kind::kReplace, dosPath, bytes});
  return 0;
}

int DryRunDisk::AppendFile(const std::string& dosPath,
                           const std::string& bytes) {
  writes_.push_back({Write::Kind::kAppend, dosPath, bytes});
  return 0;
}

// The offset is not kept; the record holds only the path and bytes.
int DryRunDisk::WriteAt(const std::string& dosPath, std::int64_t,
                        const std::string& bytes) {
  writes_.push_back({Write::Kind::kInPlace, dosPath, bytes});
  return 0;
}

int DryRunDisk::Remove(const std::string& dosPath) {
  writes_.push_back({Write::Kind::kRemove, dosPath, ""});
  return 0;
}

int DryRunDos::RunProgram(const std::vector<std::string>& words) {
  programs_.push_back(words);
  return 0;
}

void UnopenedLink::Open(int port, int& status, int, int fossil) {
  requested_ = Request{port, fossil};
  // For other fossil values the caller's status is left untouched.
  if (fossil == 1) status = serial::kFossilSignature;
}

}  // namespace check
