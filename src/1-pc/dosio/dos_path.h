// SPDX-License-Identifier: MIT
// A DOS path as both disks take it apart and resolve it, name by name. "\"
// and "/" both separate names; a drive letter has no meaning here, so
// "C:\PCB" and "C:PCB" both start at the root; empty and "." names are
// passed over. What a name stands for ("..", a name in another case) is
// the disk's to say: each disk looks a name up in its own folders.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dosio {

// The names of a DOS path in order, as views into the path, which must
// outlive this.
class DosNames {
 public:
  explicit DosNames(std::string_view dosPath);
  // The path starts at the root: at a separator or a drive letter.
  bool FromRoot() const { return fromRoot_; }
  // The next name into `name`; false when there is none left.
  bool Next(std::string_view& name);

 private:
  std::string_view rest_;
  bool fromRoot_ = false;
};

// The path of `name` in `folder`: "" is the current folder, "/" the root.
std::string PathIn(std::string_view folder, std::string_view name);

// The disk's path of a DOS path: from the root ("/"), or from `current` for
// a path that does not start there, each name in turn found in the folder
// reached so far by `find(folder, name)`, which answers the path of that
// name on the disk (the exact name, else one that differs only in case,
// else the name as it was written).
template <typename Find>
std::string ResolveDosPath(std::string_view dosPath, std::string current,
                           Find&& find) {
  DosNames names(dosPath);
  std::string path = names.FromRoot() ? std::string("/") : std::move(current);
  for (std::string_view name; names.Next(name);) path = find(path, name);
  return path;
}

}  // namespace dosio
