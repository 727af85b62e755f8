// SPDX-License-Identifier: MIT
// Guards that hold the tests to their own scratch folders (machine_guard.h).
#include "machine_guard.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

namespace fakes {

// Watches for tests that reach outside their scratch folder, in two independent ways. For devices,
// a snapshot of a folder's nodes is taken as each test starts and compared with a second one as it
// ends, each difference becoming a failure of that test. The snapshot in before_ is the only state
// kept between the two events. For symbolic links, a folder is walked once and each link's
// resolved target is compared with the folder's own resolved path.
std::map<std::string, DeviceNode> DeviceNodesIn(
    const std::filesystem::path& folder) {
  std::map<std::string, DeviceNode> nodes;
  // With an error code the iterator does not throw when the folder can't be opened; it equals the
  // end and the map stays empty.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    struct stat info;
    // lstat looks at the entry itself, so a symbolic link to a device is not taken for a device
    // node.
    if (::lstat(entry.path().c_str(), &info) != 0) continue;
    if (!S_ISCHR(info.st_mode) && !S_ISBLK(info.st_mode)) continue;
    nodes[entry.path().filename().string()] = {
        static_cast<mode_t>(info.st_mode & S_IFMT), info.st_rdev};
  }
  return nodes;
}

// Walks only `before`, so a node that appears during the test is not reported. A node replaced by
// a regular file is absent from `after` and counts as no longer a device.
std::vector<std::string> ChangedDevices(
    const std::map<std::string, DeviceNode>& before,
    const std::map<std::string, DeviceNode>& after) {
  std::vector<std::string> changed;
  for (const auto& [name, node] : before) {
    auto now = after.find(name);
    if (now == after.end())
      changed.push_back(name + " is no longer a device node");
    else if (!(now->second == node))
      changed.push_back(name + " is another device now");
  }
  return changed;
}

void MachineDevices::OnTestStart(const testing::TestInfo&) {
  before_ = DeviceNodesIn(folder_);
}

void MachineDevices::OnTestEnd(const testing::TestInfo&) {
  for (const std::string& change :
       ChangedDevices(before_, DeviceNodesIn(folder_)))
    ADD_FAILURE() << "the test changed the machine's " << folder_.string()
                  << ": " << change;
}

std::vector<std::string> LinksLeavingFolder(
    const std::filesystem::path& folder) {
  std::vector<std::string> leaving;
  std::error_code error;
  // The root must be resolved too, or a scratch folder reached through a link would make its own
  // inner links seem to lead outside.
  std::filesystem::path root = std::filesystem::canonical(folder, error);
  if (error) return leaving;
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       !error && it != std::filesystem::recursive_directory_iterator();
       it.increment(error)) {
    // A continue still runs increment, which sets `error` anew, so one unreadable link is skipped
    // without ending the walk.
    if (!it->is_symlink(error)) continue;
    std::filesystem::path to = std::filesystem::read_symlink(it->path(), error);
    if (error) continue;
    // A relative target counts from the link's own folder. weakly_canonical accepts a path whose
    // tail does not exist, so a dangling link is judged as well.
    std::filesystem::path target = std::filesystem::weakly_canonical(
        to.is_absolute() ? to : it->path().parent_path() / to, error);
    if (error) continue;
    // Compares whole path components, not characters: with root /tmp/a, the target /tmp/ab/x
    // differs at "ab" and is outside, while /tmp/a/x uses up the root and is inside.
    auto [end, ignored] =
        std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    if (end != root.end())
      leaving.push_back(it->path().string() + " -> " + to.string());
  }
  return leaving;
}

}  // namespace fakes
