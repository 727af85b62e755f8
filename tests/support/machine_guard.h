// SPDX-License-Identifier: MIT
// Guards that hold the tests to their own scratch folders. Tests run as
// root, where one missing check in the door could replace a device of the
// machine with a regular file: these make such a slip a failed test.
//   - MachineDevices: the device nodes of /dev, seen before and after each
//     test; a node that is gone, or is no longer the same device, fails the
//     test that ran.
//   - LinksLeavingFolder: the symbolic links of a scratch folder that lead
//     out of it, which a write-back would write through.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fakes {

// What a device node is: its kind (character or block) and its number.
struct DeviceNode {
  mode_t kind = 0;
  dev_t device = 0;
  bool operator==(const DeviceNode&) const = default;
};

// The device nodes directly in `folder` (not in its sub-folders), by name.
std::map<std::string, DeviceNode> DeviceNodesIn(
    const std::filesystem::path& folder);

// The nodes of `before` that `after` no longer holds as the same device,
// each with what it is now.
std::vector<std::string> ChangedDevices(
    const std::map<std::string, DeviceNode>& before,
    const std::map<std::string, DeviceNode>& after);

// A listener for the test programs: fails a test after which a device node
// of `folder` (the machine's /dev) is gone or changed.
class MachineDevices : public testing::EmptyTestEventListener {
 public:
  explicit MachineDevices(std::filesystem::path folder = "/dev")
      : folder_(std::move(folder)) {}
  void OnTestStart(const testing::TestInfo&) override;
  void OnTestEnd(const testing::TestInfo&) override;

 private:
  std::filesystem::path folder_;
  std::map<std::string, DeviceNode> before_;
};

// Each symbolic link in `folder` or below whose target lies outside
// `folder`: "link -> target".
std::vector<std::string> LinksLeavingFolder(
    const std::filesystem::path& folder);

}  // namespace fakes
