// SPDX-License-Identifier: MIT
// The door's reports in the machine's own system journal, read back as a
// sysop reads them: where the machine runs a syslog (a socket at /dev/log),
// one run's report is found with journalctl or in the syslog file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "run_door.h"
#include "tools.h"

namespace {

// What the machine's journal holds of the door's lines: journalctl's, else
// the syslog file's.
std::string JournalText(const std::filesystem::path& folder) {
  if (fakes::HaveProgram("journalctl")) {
    fakes::DoorRun read =
        fakes::RunProgram(folder, {"journalctl", "-t", "zembrol", "--since",
                                   "-10min", "-o", "cat", "--no-pager"});
    if (read.exitCode == 0 && !read.output.empty()) return read.output;
  }
  for (const char* file : {"/var/log/syslog", "/var/log/messages"}) {
    std::ifstream log(file);
    std::stringstream text;
    text << log.rdbuf();
    if (!text.str().empty()) return text.str();
  }
  return "";
}

TEST(SystemJournal, AReportIsReadBackFromTheMachinesJournal) {
  struct stat info;
  if (::stat("/dev/log", &info) != 0 || !S_ISSOCK(info.st_mode))
    GTEST_SKIP() << "no syslog runs on this machine (/dev/log is no socket)";
  fakes::ScratchFolder folder;
  // A configuration name no other run uses, so that its report is this one.
  std::string name = "NOSUCH" + std::to_string(::getpid()) +
                     std::to_string(std::random_device{}() % 1000000) + ".CFG";
  fakes::DoorRun run =
      fakes::RunDoor(folder.Path(), {name}, {{"TARVEL_JOURNAL", "on"}});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.errors, "");
  // The journal takes its time to store the line: looked for until it is
  // there, or for at most 20 s.
  std::string text;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((text = JournalText(folder.Path())).find(name) == std::string::npos &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::string report = name + ": " + (folder.Path() / name).string() +
                       ": not found: error 53 \"File not found\" in line 8";
  EXPECT_NE(text.find(report), std::string::npos)
      << text.substr(text.size() > 2000 ? text.size() - 2000 : 0);
}

}  // namespace
