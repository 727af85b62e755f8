// SPDX-License-Identifier: MIT
// Tests of the guards that hold every test to its own scratch folder: the
// machine's device nodes, seen before and after a test, and the links of a
// scratch folder that lead out of it.
#include "machine_guard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>

#include "run_door.h"

namespace fakes {
namespace {

TEST(MachineGuard, NamesEveryLinkThatLeadsOutOfTheFolder) {
  ScratchFolder scratch;
  std::filesystem::path folder = scratch.Path();
  scratch.Write("real/DOOR.SYS", "x");
  struct Case {
    const char* name;
    std::string target;
    bool leaves;
  } cases[] = {
      {"node1/DOOR.SYS", "../real/DOOR.SYS", false},
      {"ABSOLUTE.SYS", (folder / "real/DOOR.SYS").string(), false},
      {"NOTHING.SYS", "real/NOT-YET", false},  // a new file, still inside
      {"CHAIN.SYS", "node1/DOOR.SYS", false},
      {"ZERO.ANS", "/dev/zero", true},
      {"node1/UP.SYS", "../../elsewhere", true},
      {"PARENT.SYS", "..", true},
  };
  std::filesystem::create_directories(folder / "node1");
  for (const Case& c : cases) {
    std::filesystem::create_symlink(c.target, folder / c.name);
    std::vector<std::string> leaving = LinksLeavingFolder(folder);
    EXPECT_EQ(leaving.size(), c.leaves ? 1u : 0u) << c.name;
    if (c.leaves && leaving.size() == 1) {
      EXPECT_NE(leaving[0].find(c.name), std::string::npos) << leaving[0];
      EXPECT_NE(leaving[0].find(c.target), std::string::npos) << leaving[0];
      // Taken out again: only links that stay inside are left for the
      // scratch folder's own check when it goes.
      std::filesystem::remove(folder / c.name);
    }
  }
  EXPECT_TRUE(LinksLeavingFolder(folder).empty());
}

TEST(MachineGuard, DeviceNodesThatGoOrChangeAreNamed) {
  std::map<std::string, DeviceNode> before{
      {"null", {S_IFCHR, ::makedev(1, 3)}},
      {"zero", {S_IFCHR, ::makedev(1, 5)}},
      {"loop0", {S_IFBLK, ::makedev(7, 0)}},
  };
  struct Case {
    const char* what;
    std::map<std::string, DeviceNode> after;
    std::vector<std::string> changed;
  } cases[] = {
      {"all as they were", before, {}},
      {"one more node",
       [&] {
         auto more = before;
         more["ttyS9"] = {S_IFCHR, ::makedev(4, 73)};
         return more;
       }(),
       {}},
      {"one gone (a regular file now)",
       [&] {
         auto less = before;
         less.erase("zero");
         return less;
       }(),
       {"zero is no longer a device node"}},
      {"one another device",
       [&] {
         auto other = before;
         other["null"] = {S_IFCHR, ::makedev(1, 5)};
         other["loop0"] = {S_IFCHR, ::makedev(7, 0)};
         return other;
       }(),
       {"loop0 is another device now", "null is another device now"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChangedDevices(before, c.after), c.changed) << c.what;
}

// The nodes are read from the folder as they stand: a regular file, a FIFO
// and a folder are no devices; nodes the test made itself (as root) are.
TEST(MachineGuard, DeviceNodesAreReadFromTheFolder) {
  ScratchFolder scratch;
  std::filesystem::path folder = scratch.Path();
  scratch.Write("zero", "a regular file");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(folder / "pts");
  std::map<std::string, DeviceNode> expected;
  if (::mknod((folder / "null").c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0)
    expected["null"] = {S_IFCHR, ::makedev(1, 3)};
  EXPECT_EQ(DeviceNodesIn(folder), expected);
  // The machine's own /dev holds its null device.
  auto machine = DeviceNodesIn("/dev");
  ASSERT_EQ(machine.count("null"), 1u);
  EXPECT_EQ(machine["null"].kind, static_cast<mode_t>(S_IFCHR));
}

}  // namespace
}  // namespace fakes
