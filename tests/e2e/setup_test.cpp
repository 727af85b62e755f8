// SPDX-License-Identifier: MIT
// What a sysop and a developer go through before the door runs: the
// installation of the built door (what `make install` does, below a
// DESTDIR), scripts/install-deps for someone who is not root and so cannot
// install what is missing, and the list of skipped tests that `make test`
// prints at its end, on which CI fails when a program was missing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_door.h"
#include "tools.h"

namespace {

using fakes::DoorRun;
using fakes::ScratchFolder;
namespace fs = std::filesystem;

// The build folder of the door under test: where its CMakeCache.txt is.
fs::path BuildDir() {
  for (fs::path dir = fs::path(fakes::ZembrolBinary()).parent_path();
       !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
    if (fs::exists(dir / "CMakeCache.txt")) return dir;
  return {};
}

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

DoorRun RenderManual(const fs::path& page) {
  ScratchFolder folder;
  return fakes::RunProgram(folder.Path(), {"man", "-l", page.string()},
                           {{"LC_ALL", "C"},
                            {"MANWIDTH", "80"},
                            {"MANPAGER", "cat"},
                            {"PAGER", "cat"}});
}

TEST(Installation, PutsTheDoorItsPageAndTheExampleNodeUnderThePrefix) {
  if (!fakes::HaveProgram("man")) GTEST_SKIP() << fakes::MissingTool("man");
  fs::path build = BuildDir();
  ASSERT_FALSE(build.empty()) << fakes::ZembrolBinary();
  ScratchFolder stage;
  DoorRun install = fakes::RunProgram(
      stage.Path(),
      {"cmake", "--install", build.string(), "--prefix", "/opt/bbs"},
      {{"DESTDIR", stage.Path().string()}});
  ASSERT_EQ(install.exitCode, 0) << install.output << install.errors;
  fs::path prefix = stage.Path() / "opt/bbs";

  fs::path door = prefix / "bin/zembrol";
  EXPECT_EQ(::access(door.c_str(), X_OK), 0) << door;
  // Stripped, as the package ships it: no symbol table and no debugging
  // information (the section names are gone with the sections).
  std::string bytes = FileBytes(door);
  EXPECT_EQ(bytes.find(".symtab"), std::string::npos);
  EXPECT_EQ(bytes.find(".debug_info"), std::string::npos);
  EXPECT_LT(fs::file_size(door), fs::file_size(fakes::ZembrolBinary()));
  ScratchFolder folder;
  DoorRun version =
      fakes::RunProgram(folder.Path(), {door.string(), "--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(version.output.starts_with("zembrol ")) << version.output;

  // The installed page is the source's page, compressed.
  fs::path page = prefix / "share/man/man1/zembrol.1.gz";
  ASSERT_TRUE(fs::exists(page)) << page;
  DoorRun installed = RenderManual(page);
  DoorRun source = RenderManual(fakes::SourceDir() / "man/zembrol.1");
  EXPECT_EQ(installed.exitCode, 0);
  EXPECT_EQ(installed.output, source.output);

  // Every file of the example node, byte for byte.
  fs::path examples = prefix / "share/doc/zembrol/examples";
  fs::path example = fakes::SourceDir() / "example";
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(example)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    fs::path copy = examples / fs::relative(entry.path(), example);
    EXPECT_EQ(FileBytes(copy), FileBytes(entry.path())) << copy;
  }
  EXPECT_GT(files, 10);
  EXPECT_EQ(::access((examples / "demo.sh").c_str(), X_OK), 0);
  // zembrol-node beside the door, its page a link to the door's; the
  // example's node folder with the shared files linked in, not copied; the
  // example's POSTMSTR runnable.
  EXPECT_EQ(::access((prefix / "bin/zembrol-node").c_str(), X_OK), 0);
  fs::path wrapperPage = prefix / "share/man/man1/zembrol-node.1.gz";
  ASSERT_TRUE(fs::is_symlink(wrapperPage)) << wrapperPage;
  EXPECT_EQ(fs::read_symlink(wrapperPage), "zembrol.1.gz");
  for (const char* shared :
       {"ZEMBROL.CFG", "ZEMBROL.ANS", "ZEMBROL.ASC", "Zembrol.IMP"}) {
    fs::path link = examples / "node1" / shared;
    ASSERT_TRUE(fs::is_symlink(link)) << link;
    EXPECT_EQ(fs::read_symlink(link), fs::path("..") / shared);
  }
  EXPECT_EQ(::access((examples / "POSTMSTR").c_str(), X_OK), 0);
  EXPECT_TRUE(fs::exists(prefix / "share/doc/zembrol/README.md"));
}

// The demo piped into another program (demo.sh | cat) has no terminal to
// show its screen on: it says so at once instead of waiting at the door's
// prompts.
TEST(Demo, WithoutATerminalSaysItNeedsOne) {
  ScratchFolder folder;
  DoorRun run =
      fakes::RunProgram(folder.Path(),
                        {(fakes::SourceDir() / "example/demo.sh").string(),
                         fakes::ZembrolBinary()},
                        {}, 10);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_NE(run.errors.find("demo.sh: the demo needs a terminal"),
            std::string::npos)
      << run.errors;
}

// The script as someone without root runs it: a copy that any user may
// read, run as `nobody` when the tests run as root.
class InstallDeps : public ::testing::Test {
 protected:
  void SetUp() override {
    // The script asks dpkg what is installed.
    if (!fakes::HaveProgram("dpkg-query"))
      GTEST_SKIP() << fakes::MissingTool("dpkg-query");
    if (::geteuid() == 0 && !fakes::HaveProgram("runuser"))
      GTEST_SKIP() << fakes::MissingTool("runuser");
    fs::permissions(folder_.Path(),
                    fs::perms::owner_all | fs::perms::group_read |
                        fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec);
    script_ = folder_.Path() / "install-deps";
    fs::copy_file(fakes::SourceDir() / "scripts/install-deps", script_);
    fs::permissions(script_, fs::perms::owner_all | fs::perms::group_read |
                                 fs::perms::group_exec |
                                 fs::perms::others_read |
                                 fs::perms::others_exec);
  }

  // Runs the script with these words; `missing` is counted as missing.
  DoorRun Run(const std::vector<std::string>& words,
              const std::string& missing = "") {
    std::vector<std::string> command;
    if (::geteuid() == 0) command = {"runuser", "-u", "nobody", "--"};
    command.insert(command.end(), {"env", "ZEMBROL_DEPS_MISSING=" + missing,
                                   script_.string()});
    command.insert(command.end(), words.begin(), words.end());
    return fakes::RunProgram(folder_.Path(), command);
  }

  ScratchFolder folder_;
  fs::path script_;
};

TEST_F(InstallDeps, WithoutRootPrintsTheOneCommandAndStops) {
  DoorRun run = Run({"test"}, "tmux man-db");
  EXPECT_EQ(run.exitCode, 1) << run.errors;
  EXPECT_EQ(run.output, "");
  EXPECT_NE(run.errors.find("missing: tmux man-db"), std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find("apt-get install tmux man-db"), std::string::npos)
      << run.errors;
  // Only the packages of the groups asked for.
  EXPECT_EQ(run.errors.find("clang"), std::string::npos) << run.errors;
}

TEST_F(InstallDeps, NothingMissingIsSilent) {
  // The build's packages are there: the door under test was built.
  DoorRun run = Run({"build"});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, "");
}

TEST_F(InstallDeps, ListsEveryPackageOnce) {
  DoorRun run = Run({"--list", "build", "test", "build"});
  EXPECT_EQ(run.exitCode, 0);
  std::istringstream lines(run.output);
  std::vector<std::string> packages;
  for (std::string line; std::getline(lines, line);) packages.push_back(line);
  for (const char* needed : {"cmake", "libtelnet-dev", "libgmock-dev", "tmux"})
    EXPECT_EQ(std::count(packages.begin(), packages.end(), needed), 1)
        << needed << "\n"
        << run.output;
  DoorRun bad = Run({"nonsense"});
  EXPECT_EQ(bad.exitCode, 2);
}

// A ctest log of four tests: one passed, one skipped for want of a program
// (its reason stands for {tmux}), one skipped for another reason, one
// skipped without a reason.
constexpr const char* kTestLog = R"(Start testing: Dec 24 02:55 UTC
----------------------------------------------------------
1/4 Testing: Suite.Passes
Output:
----------------------------------------------------------
[ RUN      ] Suite.Passes
[       OK ] Suite.Passes (1 ms)
<end of output>
2/4 Testing: Denial.InTmux
Output:
----------------------------------------------------------
[ RUN      ] Denial.InTmux
/src/tests/e2e/denial_test.cpp:24: Skipped
{tmux}
[  SKIPPED ] Denial.InTmux (1 ms)
<end of output>
3/4 Testing: Faults.Refused
Output:
----------------------------------------------------------
[ RUN      ] Faults.Refused
/src/tests/e2e/faults_test.cpp:352: Skipped
nothing on this file system refuses this user a write
[  SKIPPED ] Faults.Refused (2 ms)
<end of output>
4/4 Testing: Suite.Quiet
Output:
----------------------------------------------------------
[ RUN      ] Suite.Quiet
/src/x_test.cpp:9: Skipped

[  SKIPPED ] Suite.Quiet (0 ms)
<end of output>
)";

TEST(SkippedTests, ListedWithTheirReasonsAndAMissingToolFailsCi) {
  ScratchFolder build;
  const std::string script = (fakes::SourceDir() / "scripts/skipped-tests");
  struct Case {
    const char* name;
    bool withToolSkip;
    bool failOnMissingTool;
    int exitCode;
  } cases[] = {
      {"make test", true, false, 0},
      {"CI", true, true, 1},
      {"CI, no tool missing", false, true, 0},
  };
  for (const Case& c : cases) {
    const std::string tmux = fakes::MissingTool("tmux");
    std::string log = kTestLog;
    log.replace(log.find("{tmux}"), 6, tmux);
    if (!c.withToolSkip) {
      std::size_t from = log.find("2/4 Testing"), to = log.find("3/4 Testing");
      log.erase(from, to - from);
    }
    build.Write("Testing/Temporary/LastTest.log", log);
    std::vector<std::string> command{script};
    if (c.failOnMissingTool) command.push_back("--fail-on-missing-tool");
    command.push_back(build.Path().string());
    DoorRun run = fakes::RunProgram(build.Path(), command);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.errors;
    std::string listing =
        "Skipped tests and why:\n" +
        (c.withToolSkip ? "  Denial.InTmux: " + tmux + "\n" : "") +
        "  Faults.Refused: nothing on this file system refuses this user a "
        "write\n"
        "  Suite.Quiet: (no reason given)\n";
    EXPECT_EQ(run.output, listing) << c.name;
  }
}

}  // namespace
