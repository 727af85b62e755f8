// SPDX-License-Identifier: MIT
// Many nodes on one machine, on the built door: fifty doors at once, each
// in its own node folder on its own pty (a BBS that forks its doors with
// /FD on standard input and output), all waiting at their prompt together,
// then all answered and ended in order; and fifty failing doors at once
// that share one folder, whose TARVEL.ERR lines must each be whole.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "run_door.h"
#include "tarvel/line_file.h"

namespace {

using fakes::Caller;
using fakes::DoorLaunch;
using fakes::DoorProcess;
using fakes::kCursorRequest;
using fakes::PtyPair;
using fakes::ScratchFolder;
using Clock = std::chrono::steady_clock;

constexpr int kNodes = 50;
const std::string kCursorReply = "\x1b[24;80R";
// Generous: fifty sanitized doors start on two cores.
constexpr int kAllDoorsMs = 60000;

std::string Config(const std::string& limit) {
  return "DOOR.SYS\r\nNodes BBS\r\nJoe\r\nSysop\r\n" + limit +
         "\r\nN\r\n1\r\nVIP\r\nFRIEND\r\nCOSYSOP\r\n";
}

// A log line of the form: `shape` with every '9' standing for a digit.
bool HasShape(const std::string& line, const std::string& shape) {
  if (line.size() != shape.size()) return false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    bool digit = line[i] >= '0' && line[i] <= '9';
    if (shape[i] == '9' ? !digit : line[i] != shape[i]) return false;
  }
  return true;
}

// One node: its folder, its pty, its door and the caller's terminal.
struct Node {
  explicit Node(int number) : name("CALLER " + std::to_string(number)) {
    folder.Write("DOOR.SYS", fakes::DoorSysFor("COM1:", name, 10, 50));
    folder.Write("ZEMBROL.CFG", Config("0"));
    folder.Write("ZEMBROL.ANS",
                 "\xc9\xcd Node " + std::to_string(number) + " \xcd\xbb\r\n");
    dropFileBefore = fakes::InodeOf(folder.Path() / "DOOR.SYS");
    terminalBefore = pty.SlaveSettings();
  }
  void Start() {
    DoorLaunch launch;
    launch.arguments = {"ZEMBROL.CFG", "/FD"};
    launch.stdinFd = pty.Slave();
    launch.stdoutFd = pty.Slave();
    door = std::make_unique<DoorProcess>(folder.Path(), launch);
  }

  std::string name;
  ScratchFolder folder;
  PtyPair pty;
  Caller caller{pty.Master(), false};
  std::unique_ptr<DoorProcess> door;
  ino_t dropFileBefore = 0;
  termios terminalBefore{};
  bool answered = false;  // the ANSI request
  bool prompted = false;  // the closing prompt has arrived
};

// Reads from every node's terminal once (what has come within `ms`).
void ReadAll(std::vector<std::unique_ptr<Node>>& nodes, int ms) {
  std::vector<pollfd> fds;
  for (const auto& node : nodes) fds.push_back({node->pty.Master(), POLLIN, 0});
  if (::poll(fds.data(), fds.size(), ms) <= 0) return;
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (fds[i].revents != 0) nodes[i]->caller.ReadWaiting();
}

TEST(ManyNodes, FiftyDoorsWaitAtTheirPromptsAtOnceAndAllEndInOrder) {
  std::vector<std::unique_ptr<Node>> nodes;
  for (int number = 1; number <= kNodes; ++number)
    nodes.push_back(std::make_unique<Node>(number));
  for (auto& node : nodes) {
    node->Start();
    ASSERT_TRUE(node->door->Started());
  }
  // Every terminal answers its door's ANSI request, until every door shows
  // its closing prompt.
  auto deadline = Clock::now() + std::chrono::milliseconds(kAllDoorsMs);
  int prompted = 0;
  while (prompted < kNodes && Clock::now() < deadline) {
    ReadAll(nodes, 100);
    for (auto& node : nodes) {
      std::string data = node->caller.Data();
      if (!node->answered && data.find(kCursorRequest) != std::string::npos) {
        node->caller.Type(kCursorReply);
        node->answered = true;
      }
      if (!node->prompted && data.find("to Continue") != std::string::npos) {
        node->prompted = true;
        ++prompted;
      }
    }
  }
  ASSERT_EQ(prompted, kNodes) << "not every door reached its prompt";
  // All fifty wait at once.
  int running = 0;
  for (auto& node : nodes) running += node->door->Running() ? 1 : 0;
  EXPECT_EQ(running, kNodes);
  for (auto& node : nodes) {
    EXPECT_NE(node->caller.Data().find(" Node "), std::string::npos);
    node->caller.Type("\r");
  }
  // Enter again for a door that has not ended yet (none should need it).
  for (auto& node : nodes) {
    for (int tries = 0; tries < 3 && !node->door->EndsWithin(kAllDoorsMs / 3);
         ++tries)
      node->caller.Type("\r");
  }
  for (auto& node : nodes) {
    SCOPED_TRACE(node->name);
    EXPECT_EQ(node->door->Wait(kAllDoorsMs), 0);
    EXPECT_NE(fakes::InodeOf(node->folder.Path() / "DOOR.SYS"),
              node->dropFileBefore);
    std::vector<std::string> lines =
        tarvel::SplitLines(node->folder.Read("DOOR.SYS"));
    ASSERT_EQ(lines.size(), 52u);
    EXPECT_EQ(lines[9], node->name);  // each node's own caller
    EXPECT_EQ(node->folder.Read("NOWAY.TXT"),
              node->name +
                  " was DENIED access due to his Byte ratio by Zembrol!\r\n"
                  "He will be Punished Severely!\r\n");
    EXPECT_TRUE(fakes::SameTerminalSettings(node->pty.SlaveSettings(),
                                            node->terminalBefore));
    EXPECT_FALSE(node->folder.Exists("TARVEL.ERR"));
  }
}

// Fifty nodes share one door folder, and each door's configuration names
// a drop file that is not there: every door reports error 53 at once, and
// the shared TARVEL.ERR holds fifty whole lines.
TEST(ManyNodes, FailingDoorsSharingOneFolderLogWholeLines) {
  ScratchFolder folder;
  folder.Write("ZEMBROL.CFG", Config("5"));
  std::vector<std::unique_ptr<DoorProcess>> doors;
  DoorLaunch launch;
  launch.arguments = {"ZEMBROL.CFG"};
  for (int number = 1; number <= kNodes; ++number) {
    doors.push_back(std::make_unique<DoorProcess>(folder.Path(), launch));
    ASSERT_TRUE(doors.back()->Started());
  }
  for (auto& door : doors) EXPECT_EQ(door->Wait(kAllDoorsMs), 0);
  std::string log = folder.Read("TARVEL.ERR");
  ASSERT_TRUE(log.ends_with("\r\n")) << log;
  const std::string whole =
      "Tarvelin: ERROR #  53  in Line 30  ON 99-99-9999 AT 99:99:99";
  int lines = 0;
  std::size_t start = 0;
  for (std::size_t end = log.find("\r\n"); end != std::string::npos;
       start = end + 2, end = log.find("\r\n", start)) {
    std::string line = log.substr(start, end - start);
    EXPECT_TRUE(HasShape(line, whole)) << "line " << lines + 1 << ": " << line;
    ++lines;
  }
  EXPECT_EQ(lines, kNodes) << log;
  EXPECT_FALSE(folder.Exists("DOOR.SYS"));
}

}  // namespace
