// SPDX-License-Identifier: MIT
// zembrol --check on the built program, as a sysop runs it in a node's
// folder: the example node and broken ones. Whatever the outcome, the node's
// folder is left as it was (every file's bytes and modification time, no
// file added or removed: no TARVEL.ERR line, no NOWAY.TXT written or
// deleted, no drop file written back), and the link is never opened: a
// socket the BBS left open gets no byte, and a BBS waiting for the door to
// connect sees no connection.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "format_samples.h"
#include "registry/drop_files.h"
#include "run_door.h"

namespace {

using fakes::DoorLaunch;
using fakes::DoorProcess;
using fakes::ScratchFolder;

// Every file below a folder: its bytes and modification time.
struct FileState {
  std::string bytes;
  std::int64_t mtimeNs;
  bool operator==(const FileState&) const = default;
};
std::map<std::string, FileState> FolderState(
    const std::filesystem::path& folder) {
  std::map<std::string, FileState> files;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(folder)) {
    struct stat info;
    if (::lstat(entry.path().c_str(), &info) != 0) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    if (entry.is_regular_file()) bytes << in.rdbuf();
    files[entry.path().string()] = {
        bytes.str(),
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 +
            info.st_mtim.tv_nsec};
  }
  return files;
}

// The "name: value" lines of the check's output, in order.
std::vector<std::pair<std::string, std::string>> Facts(
    const std::string& output) {
  std::vector<std::pair<std::string, std::string>> facts;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::size_t colon = line.find(": ");
    if (colon == std::string::npos) {
      ADD_FAILURE() << "not a name: value line: " << line;
      continue;
    }
    facts.emplace_back(line.substr(0, colon), line.substr(colon + 2));
  }
  return facts;
}

std::string Value(const std::string& output, const std::string& name) {
  for (const auto& [fact, value] : Facts(output))
    if (fact == name) return value;
  return "(absent)";
}

class CheckRun : public ::testing::Test {
 protected:
  void SetUp() override {
    node.CopyExample();
    // An old note that a real run would delete first thing.
    node.Write("NOWAY.TXT", "an earlier caller's note\r\n");
  }
  // Runs the check and holds that the folder did not change.
  fakes::DoorRun Check(
      const std::vector<std::string>& arguments,
      const std::map<std::string, std::string>& environment = {}) {
    std::map<std::string, FileState> before = FolderState(node.Path());
    std::vector<std::string> words{"--check"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    fakes::DoorRun run = fakes::RunDoor(node.Path(), words, environment);
    EXPECT_TRUE(FolderState(node.Path()) == before)
        << "the check changed the node's folder";
    EXPECT_EQ(run.errors, "");
    return run;
  }
  ScratchFolder node;
};

// As the quick start launches it, on a BBS that passes the caller on
// standard input and output (the default serial device is, on many a
// virtual machine, the system's console, which a run never takes).
TEST_F(CheckRun, ExampleNodeTellsTheDenialAndExitsZero) {
  fakes::DoorRun run = Check({"ZEMBROL.CFG", "/FD"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  std::string folder = node.Path().string();
  std::map<std::string, std::string> expected{
      {"configuration", "ZEMBROL.CFG = " + folder + "/ZEMBROL.CFG"},
      {"drop file", "DOOR.SYS"},
      {"drop file on disk", folder + "/DOOR.SYS"},
      {"format", "DOOR.SYS"},
      {"caller", "JOHN DOE"},
      {"upload kilobytes", "250"},
      {"download kilobytes", "2400"},
      {"security level", "50"},
      {"minutes left", "60"},
      {"graphics mode", "colour (-1)"},
      {"com port", "1"},
      {"speed", "38400"},
      {"ratio limit", "5"},
      {"quotient", "9.6 (2400 / 250, a counter of 0 counting as 1), limit 5"},
      {"decision", "denied: the quotient is above the limit"},
      {"POSTMSTR", "not run: post messages is not \"Y\""},
      {"screen file", "ZEMBROL.ANS = " + folder + "/ZEMBROL.ANS"},
      {"link", "TARVEL_FOSSIL=stdio (unset: the default)"},
      {"door's folder", folder + ": writable by user id " +
                            std::to_string(::geteuid()) +
                            " (NOWAY.TXT, TARVEL.ERR)"},
      {"sysop terminal", "none (TARVEL_CONSOLE says none)"},
      {"result", "the door would run"},
  };
  for (const auto& [name, value] : expected)
    EXPECT_EQ(Value(run.output, name), value) << name << "\n" << run.output;
  // The facts come in their fixed order.
  std::vector<std::string> names;
  for (const auto& [name, value] : Facts(run.output)) names.push_back(name);
  auto at = [&](const std::string& name) {
    return std::find(names.begin(), names.end(), name) - names.begin();
  };
  EXPECT_LT(at("drop file"), at("caller"));
  EXPECT_LT(at("caller"), at("ratio limit"));
  EXPECT_LT(at("ratio limit"), at("decision"));
  EXPECT_LT(at("decision"), at("link"));
  EXPECT_LT(at("link"), at("sysop terminal"));
  EXPECT_EQ(names.back(), "result");
}

TEST_F(CheckRun, EveryFormatOfTheExampleNodeIsRead) {
  struct Case {
    std::string dropFile;
    std::string format;
  } cases[] = {
      {"DOOR.SYS", "DOOR.SYS"},
      {"callinfo.bbs", "CALLINFO.BBS"},
      {"PCBOARD/PCBOARD.SYS", "PCBOARD.SYS"},
      {"GTUSER.BBS", "GTUSER.BBS"},
      {"USERINFO.DAT", "USERINFO.DAT"},
      {"tribbs.sys", "TRIBBS.SYS"},
  };
  for (const Case& c : cases) {
    // GTUSER.BBS takes the port and node from lines 5 and 6.
    std::string portLines = c.format == "GTUSER.BBS" ? "1\r\n1\r\n" : "";
    node.Write("FORMAT.CFG", c.dropFile + "\r\nBBS\r\nJoe\r\nSysop\r\n" +
                                 portLines +
                                 "5\r\nN\r\n1\r\nVIP\r\nFRIEND\r\nCOSYSOP\r\n");
    fakes::DoorRun run = Check({"FORMAT.CFG", "/FD"});
    EXPECT_EQ(run.exitCode, 0) << c.dropFile << "\n" << run.output;
    EXPECT_EQ(Value(run.output, "format"), c.format) << c.dropFile;
    EXPECT_NE(Value(run.output, "decision"), "(absent)") << c.dropFile;
  }
}

// The check reads the test data of every format of the registry, written
// into the node with the files that go beside it, and names its format.
TEST_F(CheckRun, EveryFormatOfTheRegistryIsRead) {
  std::size_t read = 0;
  for (const fakes::FormatSample* sample : fakes::RegistrySamples()) {
    const registry::DropFileFormat* format =
        registry::FormatOfKind(sample->kind);
    ASSERT_NE(format, nullptr) << sample->path;
    node.Write(sample->path, fakes::RemoteDropFile(*sample));
    for (std::size_t i = 1; i < sample->files.size(); ++i)
      node.Write(sample->files[i].name,
                 fakes::SampleFileBytes(sample->files[i]));
    node.Write("FORMAT.CFG", sample->path + "\r\nBBS\r\nJoe\r\nSysop\r\n" +
                                 sample->extraKitLines +
                                 "5\r\nN\r\n1\r\nVIP\r\nFRIEND\r\nCOSYSOP\r\n");
    fakes::DoorRun run = Check({"FORMAT.CFG", "/FD"});
    EXPECT_EQ(run.exitCode, 0) << sample->path << "\n" << run.output;
    EXPECT_EQ(Value(run.output, "format"), format->name) << sample->path;
    EXPECT_NE(Value(run.output, "decision"), "(absent)") << sample->path;
    ++read;
  }
  EXPECT_EQ(read, registry::DropFileFormats().size());
}

// The broken nodes a sysop meets first: the answer names what is wrong, the
// report the door would end in and the configuration line at fault.
TEST_F(CheckRun, BrokenNodesExitOneWithTheReport) {
  struct Case {
    const char* what;
    std::string config;  // "" : the configuration file is not there
    std::map<std::string, std::string> environment;
    std::map<std::string, std::string> expected;
  } cases[] = {
      {"the drop file is not there",
       "NODE%PCBNODE%/DOOR.SYS\r\nBBS\r\nJoe\r\nSysop\r\n5\r\nN\r\n1\r\nVIP\r\n"
       "FRIEND\r\nCOSYSOP\r\n",
       {{"PCBNODE", "9"}},
       {{"drop file", "NODE9/DOOR.SYS"},
        {"drop file on disk", "{}/NODE9/DOOR.SYS (missing)"},
        {"error report", "53 \"File not found\" in line 30"},
        {"configuration line at fault", "(absent)"},
        {"result", "the door would end in this error report"}}},
      {"a ratio limit that is no 32-bit number",
       "DOOR.SYS\r\nBBS\r\nJoe\r\nSysop\r\n99999999999\r\nN\r\n1\r\nVIP\r\n"
       "FRIEND\r\nCOSYSOP\r\n",
       {},
       {{"caller", "JOHN DOE"},
        {"error report", "6 \"Overflow\" in line 4"},
        {"configuration line at fault", "5 \"99999999999\""}}},
      {"the exemption entries left out",
       "DOOR.SYS\r\nBBS\r\nJoe\r\nSysop\r\n5\r\nN\r\n1\r\n",
       {},
       {{"error report", "62 \"Input Past End\" in line 4"},
        {"configuration line at fault", "8 (the file ends before it)"}}},
      {"a drop file of no format",
       "DOOR.TXT\r\nBBS\r\nJoe\r\nSysop\r\n5\r\nN\r\n1\r\nVIP\r\nFRIEND\r\n"
       "COSYSOP\r\n",
       {},
       {{"error report", "(absent)"},
        {"notice",
         "Configuration error!  You must specify the path to one of the "
         "following:"},
        {"configuration line at fault", "1 \"DOOR.TXT\""},
        {"result", "the door would end at start-up with this notice"}}},
      {"no configuration file",
       "",
       {},
       {{"configuration", "BROKEN.CFG = {}/BROKEN.CFG (missing)"},
        {"error report", "53 \"File not found\" in line 8"}}},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(node.Path() / "BROKEN.CFG");
    if (!c.config.empty()) node.Write("BROKEN.CFG", c.config);
    fakes::DoorRun run = Check({"broken.cfg"}, c.environment);
    EXPECT_EQ(run.exitCode, 1) << c.what << "\n" << run.output;
    for (auto [name, value] : c.expected) {
      if (std::size_t at = value.find("{}"); at != std::string::npos)
        value.replace(at, 2, node.Path().string());
      EXPECT_EQ(Value(run.output, name), value)
          << c.what << ": " << name << "\n"
          << run.output;
    }
    EXPECT_FALSE(node.Exists("TARVEL.ERR")) << c.what;
  }
}

// A file named DOOR.SYS whose first line names no port: the check tells the
// report the door would end in, not a local caller's run.
TEST_F(CheckRun, AFileThatIsNoDoorSysIsTheErrorReport) {
  node.Write("DOOR.SYS", "hello");
  fakes::DoorRun run = Check({"ZEMBROL.CFG"});
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_EQ(Value(run.output, "format"), "DOOR.SYS");
  EXPECT_EQ(Value(run.output, "error report"),
            "5 \"Illegal Function Call\" in line 1");
  EXPECT_EQ(Value(run.output, "result"),
            "the door would end in this error report");
  EXPECT_EQ(Value(run.output, "caller"), "(absent)");
}

TEST_F(CheckRun, NoConfigurationNamedIsTheDoorsNotice) {
  fakes::DoorRun run = Check({});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(Value(run.output, "configuration"), "none named");
  EXPECT_EQ(Value(run.output, "notice"),
            "No Configuration file has been specified!");
}

// A socket the BBS left open for the door gets nothing, and a BBS that
// waits for the door to connect sees no connection.
TEST_F(CheckRun, TheLinkIsNeverOpened) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  int out[2];
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  {
    DoorLaunch launch;
    launch.arguments = {"--check", "ZEMBROL.CFG"};
    launch.environment = {{"TARVEL_COM1", "fd:3"}};
    launch.stdoutFd = out[1];
    launch.descriptors = {{pair[1], 3}};
    std::map<std::string, FileState> before = FolderState(node.Path());
    DoorProcess door(node.Path(), launch);
    ASSERT_TRUE(door.Started());
    ::close(out[1]);
    ::close(pair[1]);
    EXPECT_EQ(door.Wait(30000), 0);
    std::string output;
    char buffer[4096];
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
      output.append(buffer, static_cast<std::size_t>(got));
    EXPECT_EQ(Value(output, "link"), "TARVEL_COM1=fd:3");
    EXPECT_EQ(Value(output, "link device"), "descriptor 3 is open here");
    EXPECT_TRUE(FolderState(node.Path()) == before);
    // The door's end closed its side: the BBS's side reads the end, no byte.
    EXPECT_EQ(::read(pair[0], buffer, sizeof buffer), 0);
  }
  ::close(out[0]);
  ::close(pair[0]);

  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(
      ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address),
      0);
  ASSERT_EQ(::listen(listener, 4), 0);
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  std::string port = std::to_string(ntohs(address.sin_port));
  fakes::DoorRun run =
      Check({"ZEMBROL.CFG"}, {{"TARVEL_COM1", "tcp:127.0.0.1:" + port}});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(
      Value(run.output, "link device"),
      "a connection the door makes to 127.0.0.1 port " + port + " (not tried)");
  pollfd waiting{listener, POLLIN, 0};
  EXPECT_EQ(::poll(&waiting, 1, 0), 0) << "the check connected to the BBS";
  ::close(listener);
}

// A node whose BBS deletes the drop file after each run (ENiGMA½ does): the
// check reads a kept copy in its place, under any name, with every other
// rule of the configured drop file (its format, its folder for the
// write-back).
TEST_F(CheckRun, KeptDropFileIsCheckedInPlaceOfTheCleanedUpOne) {
  std::filesystem::create_directory(node.Path() / "node1");
  std::filesystem::create_directory(node.Path() / "kept");
  node.Write("kept/door.sys.1", node.Read("DOOR.SYS"));
  node.Write("CLEANED.CFG",
             "NODE%PCBNODE%/DOOR.SYS\r\nBBS\r\nJoe\r\nSysop\r\n5\r\nN\r\n1\r\n"
             "VIP\r\nFRIEND\r\nCOSYSOP\r\n");
  std::map<std::string, std::string> nodeOne{{"PCBNODE", "1"}};
  std::string folder = node.Path().string();

  fakes::DoorRun cleaned = Check({"CLEANED.CFG", "/FD"}, nodeOne);
  EXPECT_EQ(cleaned.exitCode, 1) << cleaned.output;
  EXPECT_EQ(Value(cleaned.output, "error report"),
            "53 \"File not found\" in line 30");

  fakes::DoorRun kept =
      Check({"CLEANED.CFG", "/FD", "--drop-file", "kept/door.sys.1"}, nodeOne);
  EXPECT_EQ(kept.exitCode, 0) << kept.output;
  EXPECT_EQ(Value(kept.output, "command line"), "CLEANED.CFG /FD");
  EXPECT_EQ(Value(kept.output, "drop file"), "NODE1/DOOR.SYS");
  EXPECT_EQ(Value(kept.output, "kept drop file"),
            folder + "/kept/door.sys.1 (read in place of the drop file)");
  EXPECT_EQ(Value(kept.output, "drop file on disk"),
            folder + "/kept/door.sys.1");
  EXPECT_EQ(Value(kept.output, "format"), "DOOR.SYS");
  EXPECT_EQ(Value(kept.output, "caller"), "JOHN DOE");
  EXPECT_EQ(Value(kept.output, "decision"),
            "denied: the quotient is above the limit");
  // The write-back would go where the BBS looks for the drop file.
  EXPECT_EQ(Value(kept.output, "write-back").find(folder + "/node1/DOOR.SYS:"),
            0u)
      << kept.output;
  EXPECT_EQ(Value(kept.output, "result"), "the door would run");

  fakes::DoorRun missing =
      Check({"CLEANED.CFG", "/FD", "--drop-file", "kept/door.sys.2"}, nodeOne);
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(Value(missing.output, "kept drop file"),
            folder + "/kept/door.sys.2 (missing)");

  fakes::DoorRun noPath =
      fakes::RunDoor(node.Path(), {"--check", "CLEANED.CFG", "--drop-file"});
  EXPECT_EQ(noPath.exitCode, 1);
  EXPECT_EQ(noPath.errors,
            "zembrol: --drop-file needs the kept drop file's path\n");
}

// Started from a BBS menu entry that passes the caller on a pty or socket,
// but without /FD: the check says so in plain words. It tells the carrier
// of a link it can read without opening it.
TEST_F(CheckRun, CallerOnStandardInputWithASerialLinkIsTold) {
  fakes::PtyPair pty;
  int out[2];
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  DoorLaunch launch;
  launch.arguments = {"--check", "ZEMBROL.CFG"};
  launch.stdinFd = pty.Slave();
  launch.stdoutFd = out[1];
  DoorProcess door(node.Path(), launch);
  ASSERT_TRUE(door.Started());
  ::close(out[1]);
  EXPECT_EQ(door.Wait(30000), 1);
  std::string output;
  char buffer[4096];
  for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
    output.append(buffer, static_cast<std::size_t>(got));
  ::close(out[0]);
  std::vector<std::string> warnings;
  for (const auto& [name, value] : Facts(output))
    if (name == "warning") warnings.push_back(value);
  // The example node's own line 1 and caller are warned of first.
  EXPECT_EQ(warnings,
            (std::vector<std::string>{
                "configuration line 1 has no node token (%PCBNODE% or "
                "%WCNODEID%): every node reads the same drop file",
                "the drop file DOOR.SYS is in the door's own folder " +
                    node.Path().string() +
                    ": a BBS writes its drop file in a folder of its own "
                    "(line 1 of the example node names the example's "
                    "DOOR.SYS)",
                "the caller is JOHN DOE, the example node's own caller: is "
                "line 1 still the example's drop file? Every caller would be "
                "judged as JOHN DOE and his file written back",
                "standard input is a pty, as a BBS hands over its caller, but "
                "the link is the default serial device /dev/ttyS0: if the BBS "
                "passes the caller on standard input, add /FD to the command "
                "line (or set TARVEL_COM1=stdio)"}))
      << output;
  EXPECT_EQ(Value(output, "run"), "link on the serial port (UART)");

  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  for (bool hungUp : {false, true}) {
    if (hungUp) ::close(pair[0]);
    DoorLaunch socket;
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    socket.arguments = {"--check", "ZEMBROL.CFG"};
    socket.environment = {{"TARVEL_COM1", "fd:3"}};
    socket.stdoutFd = pipe[1];
    socket.descriptors = {{pair[1], 3}};
    DoorProcess check(node.Path(), socket);
    ::close(pipe[1]);
    EXPECT_EQ(check.Wait(30000), 0);
    std::string told;
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
      told.append(buffer, static_cast<std::size_t>(got));
    ::close(pipe[0]);
    EXPECT_EQ(Value(told, "link carrier"),
              hungUp ? "none: the other side has hung up"
                     : "present (until the other side hangs up)")
        << told;
  }
  ::close(pair[1]);
}

}  // namespace
