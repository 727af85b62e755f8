// SPDX-License-Identifier: MIT
// Tests of the DOS path's names and of their resolution name by name.
#include "dosio/dos_path.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace dosio {
namespace {

// The names of a path joined by "|", "/" in front when it starts at the
// root.
std::string NamesOf(std::string_view dosPath) {
  DosNames names(dosPath);
  std::string joined = names.FromRoot() ? "/" : "";
  bool first = true;
  for (std::string_view name; names.Next(name); first = false)
    (joined += first ? "" : "|") += name;
  return joined;
}

TEST(DosNames, SeparatorsDrivesAndDots) {
  struct Case {
    const char* path;
    const char* names;
  } cases[] = {
      {"DOOR.SYS", "DOOR.SYS"},
      {"BBS\\NODE1\\DOOR.SYS", "BBS|NODE1|DOOR.SYS"},
      {"bbs/node1\\door.sys", "bbs|node1|door.sys"},
      {"\\PCB\\PCBOARD.DAT", "/PCB|PCBOARD.DAT"},
      {"C:\\PCB\\PCBOARD.DAT", "/PCB|PCBOARD.DAT"},
      {"c:PCB", "/PCB"},  // a drive's current folder is its root here
      {"C:", "/"},
      {"1:X", "1:X"},  // no drive letter: a name with a colon
      {"CC:X", "CC:X"},
      {".\\BBS\\\\.\\NODE1\\", "BBS|NODE1"},
      {"..\\BBS\\..", "..|BBS|.."},  // ".." is the disk's to resolve
      {"", ""},
      {".", ""},
      {"\\\\", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(NamesOf(c.path), c.names) << c.path;
}

TEST(DosNames, PathInAFolder) {
  EXPECT_EQ(PathIn("", "DOOR.SYS"), "DOOR.SYS");
  EXPECT_EQ(PathIn("/", "PCB"), "/PCB");
  EXPECT_EQ(PathIn("/PCB", "NODE1"), "/PCB/NODE1");
  EXPECT_EQ(PathIn("bbs", "NODE1"), "bbs/NODE1");
}

// Each name is looked up in the folder reached so far, from the root or
// from the current folder the disk gives.
TEST(ResolveDosPath, FindsEachNameInTheFolderBeforeIt) {
  std::vector<std::string> asked;
  auto lower = [&](const std::string& folder, std::string_view name) {
    asked.push_back(folder + " " + std::string(name));
    std::string found(name);
    for (char& c : found) c = static_cast<char>(std::tolower(c));
    return PathIn(folder, found);
  };
  EXPECT_EQ(ResolveDosPath("BBS\\.\\NODE1\\DOOR.SYS", "", lower),
            "bbs/node1/door.sys");
  EXPECT_EQ(asked, (std::vector<std::string>{" BBS", "bbs NODE1",
                                             "bbs/node1 DOOR.SYS"}));
  asked.clear();
  EXPECT_EQ(ResolveDosPath("C:PCB", "", lower), "/pcb");
  EXPECT_EQ(asked, std::vector<std::string>{"/ PCB"});
  EXPECT_EQ(ResolveDosPath("TARVEL.ERR", "/", lower), "/tarvel.err");
  EXPECT_EQ(ResolveDosPath("", "/", lower), "/");
}

}  // namespace
}  // namespace dosio
