// SPDX-License-Identifier: MIT
// The DOS path's names of dosio/dos_path.h.
#include "dosio/dos_path.h"

namespace dosio {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

DosNames::DosNames(std::string_view dosPath) : rest_(dosPath) {
  // The size check comes first, so "" and "C" never index past their end; "1:X" keeps its colon as
  // part of a name.
  if (rest_.size() >= 2 && rest_[1] == ':' && IsDriveLetter(rest_[0])) {
    rest_.remove_prefix(2);
    fromRoot_ = true;
  }
  // The separator stays in rest_; Next reads it as an empty name and skips it.
  if (!rest_.empty() && IsSeparator(rest_[0])) fromRoot_ = true;
}

bool DosNames::Next(std::string_view& name) {
  while (!rest_.empty()) {
    std::size_t end = 0;
    while (end < rest_.size() && !IsSeparator(rest_[end])) ++end;
    name = rest_.substr(0, end);
    // Takes the separator along with the name, but at the end there is none, and end + 1 would
    // overrun the view.
    rest_.remove_prefix(end < rest_.size() ? end + 1 : end);
    if (!name.empty() && name != ".") return true;
  }
  return false;
}

std::string PathIn(std::string_view folder, std::string_view name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path += folder;
  // An empty folder adds no "/", which would turn a relative path into one from the root.
  if (!folder.empty() && folder != "/") path += '/';
  path += name;
  return path;
}

}  // namespace dosio
