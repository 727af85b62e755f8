// SPDX-License-Identifier: MIT
// The mistakes a new sysop makes first, each run as the README's default
// launch runs the door (a remote caller on a pty, /FD, no sysop's terminal)
// and checked with `zembrol --check`: what reaches the system journal (one
// plain line naming the file, its path and the cause), what TARVEL.ERR
// holds, the exit code, and what the check says. Standard error is as each
// BBS leaves it: the caller's own pty (ENiGMA's stdio, WWIV's STDIO), a
// pipe whose lines the BBS sends on to the caller (Synchronet's Standard
// I/O, translated), or a log the BBS keeps for the sysop (wwivd's socket
// modes, with TARVEL_STDERR=on). The caller sees no report in any of them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "run_door.h"
#include "tools.h"

namespace {

namespace fs = std::filesystem;
using fakes::Caller;
using fakes::DoorLaunch;
using fakes::DoorProcess;
using fakes::PtyPair;
using fakes::ScratchFolder;

// The caller's drop file is in the node's folder; the door's folder holds
// the example's configuration and screens.
const std::string kNode = "node1";

// A configuration of the example node, its lines given whole.
std::string Config(const std::string& dropFile, const std::string& post = "N",
                   const std::string& entry2 = "FRIEND") {
  return dropFile + "\r\nZembrol Demo BBS\r\nJoe\r\nSysop\r\n5\r\n" + post +
         "\r\n1\r\nVIP\r\n" + entry2 + "\r\nCOSYSOP\r\n";
}

const std::string kDropFileLine = "NODE%PCBNODE%/DOOR.SYS";
const char* kNobody = "65534";

struct Mistake {
  const char* what;
  std::string config;  // ZEMBROL.CFG's bytes
  std::map<std::string, std::string> environment;
  // The configuration the command line names.
  std::string configArgument = "ZEMBROL.CFG";
  // The switches after it.
  std::vector<std::string> switches = {"/FD"};
  // Run as a user who may not write the door's folder.
  bool folderReadOnly = false;
  // The journal's error lines, each as "zembrol: " and its text and a line
  // end ("{}" is the door's folder); the same on a log asked for.
  std::string report;
  // A piece of TARVEL.ERR's one line, or "" when there is no TARVEL.ERR.
  std::string log;
  // A line of --check's output, and its exit code.
  std::string checkSays;
  int checkExitCode;
};

std::string Filled(std::string text, const std::string& folder) {
  for (std::size_t at; (at = text.find("{}")) != std::string::npos;)
    text.replace(at, 2, folder);
  return text;
}

// The date and time of a TARVEL.ERR line ("ON 12-25-2026 AT 07:27:04") as
// "ON {date}", for comparing.
std::string WithoutDate(std::string text) {
  constexpr std::string_view kShape = "ON 00-00-0000 AT 00:00:00";
  for (std::size_t at = 0; (at = text.find("ON ", at)) != std::string::npos;
       ++at) {
    if (text.size() - at < kShape.size()) break;
    bool date = true;
    for (std::size_t i = 0; i < kShape.size() && date; ++i)
      date = kShape[i] == '0'
                 ? std::isdigit(static_cast<unsigned char>(text[at + i])) != 0
                 : text[at + i] == kShape[i];
    if (date) text.replace(at, kShape.size(), "ON {date}");
  }
  return text;
}

// Where the BBS leaves the door's standard error.
enum class StandardError { kThePty, kAPipeToTheCaller, kALogAskedFor };

// Which mistake (its index in kMistakes), and where standard error is.
using MistakeRun = std::tuple<std::size_t, StandardError>;

class SysopMistakes : public ::testing::TestWithParam<MistakeRun> {
 protected:
  void SetUp() override {
    // The folders as a BBS lays them out: the door's folder readable by the
    // door's user, the node's folder writable by it.
    folder.CopyExample();
    fs::create_directory(folder.Path() / kNode);
    fs::copy_file(folder.Path() / "DOOR.SYS",
                  folder.Path() / kNode / "DOOR.SYS");
    fs::permissions(folder.Path(),
                    fs::perms::owner_all | fs::perms::group_read |
                        fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec);
    fs::permissions(folder.Path() / kNode, fs::perms::all);
    fs::permissions(folder.Path() / kNode / "DOOR.SYS",
                    fs::perms::owner_read | fs::perms::owner_write |
                        fs::perms::group_read | fs::perms::group_write |
                        fs::perms::others_read | fs::perms::others_write);
  }

  // The words that start the door, as the door's user.
  std::vector<std::string> Command(const Mistake& mistake,
                                   std::vector<std::string> arguments) {
    std::vector<std::string> command;
    if (mistake.folderReadOnly && ::geteuid() == 0)
      command = {"/usr/bin/setpriv", std::string("--reuid=") + kNobody,
                 std::string("--regid=") + kNobody, "--clear-groups", "--"};
    command.push_back(fakes::ZembrolBinary());
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
  }

  void Prepare(const Mistake& mistake) {
    folder.Write("ZEMBROL.CFG", mistake.config);
    // Without root, the folder itself is made read-only for the run.
    if (mistake.folderReadOnly && ::geteuid() != 0)
      fs::permissions(folder.Path(), fs::perms::owner_write,
                      fs::perm_options::remove);
  }

  void TearDown() override {
    fs::permissions(folder.Path(), fs::perms::owner_all, fs::perm_options::add);
  }

  struct BbsRun {
    int exitCode = -1;
    std::string errors;     // standard error, when it is a pipe
    std::string callerSaw;  // everything the caller's pty received
  };

  // The door on a pty (with /FD unless the mistake is its absence), as a
  // BBS that runs its doors on a pty starts it; the caller answers the ANSI
  // request and presses Enter at every prompt until the door has ended.
  BbsRun RunAsTheBbs(const Mistake& mistake, StandardError standardError) {
    bool standardErrorIsThePty = standardError == StandardError::kThePty;
    PtyPair pty;
    int errors[2];
    EXPECT_EQ(::pipe2(errors, O_CLOEXEC), 0);
    std::vector<std::string> arguments = {mistake.configArgument};
    arguments.insert(arguments.end(), mistake.switches.begin(),
                     mistake.switches.end());
    std::vector<std::string> command = Command(mistake, arguments);
    DoorLaunch launch;
    launch.program = command.front();
    launch.arguments.assign(command.begin() + 1, command.end());
    launch.environment = mistake.environment;
    launch.environment.merge(journal.Environment());
    if (standardError == StandardError::kALogAskedFor)
      launch.environment["TARVEL_STDERR"] = "on";
    launch.stdinFd = pty.Slave();
    launch.stdoutFd = pty.Slave();
    launch.descriptors = {{standardErrorIsThePty ? pty.Slave() : errors[1], 2}};
    BbsRun run;
    {
      DoorProcess door(folder.Path(), launch);
      EXPECT_TRUE(door.Started());
      ::close(errors[1]);
      Caller caller(pty.Master(), false);
      std::size_t answered = 0;
      auto deadline =
          std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (door.Running() && std::chrono::steady_clock::now() < deadline) {
        caller.ReadFor(100);
        for (; answered < fakes::CountOf(caller.Wire(), fakes::kCursorRequest);
             ++answered)
          caller.Type("\x1b[12;40R");
        if (answered > 0) caller.Type("\r");
      }
      run.exitCode = door.Wait(5000);
      // What the door wrote as it ended, standard error too when it is the
      // pty, has reached the caller's side by now.
      caller.ReadFor(200);
      run.callerSaw = caller.Wire();
    }
    char buffer[4096];
    for (ssize_t got; (got = ::read(errors[0], buffer, sizeof buffer)) > 0;)
      run.errors.append(buffer, static_cast<std::size_t>(got));
    ::close(errors[0]);
    // Synchronet's Standard I/O, translated, sends each line of the pipe on
    // to the caller.
    if (standardError == StandardError::kAPipeToTheCaller)
      run.callerSaw += run.errors;
    return run;
  }

  ScratchFolder folder;
  fakes::JournalSocket journal;
};

// The journal's error lines as the mistakes give them.
std::string Reported(fakes::JournalSocket& journal) {
  std::string text;
  for (const fakes::JournalSocket::Message& message : journal.Messages())
    if (message.priority == 11) text += "zembrol: " + message.text + "\n";
  return text;
}

const std::map<std::string, std::string> kNodeOne = {{"PCBNODE", "1"}};

const Mistake kMistakes[] = {
    {.what = "a drop-file name of no format",
     .config = Config("NODE%PCBNODE%/DOORS.SYS"),
     .environment = kNodeOne,
     .report =
         "zembrol: ZEMBROL.CFG: {}/ZEMBROL.CFG: line 1 \"NODE1/DOORS.SYS\" "
         "names no drop-file format: it must end in one of PCBOARD.SYS, "
         "USERS.SYS, DOOR.SYS, CALLINFO.BBS, CHAIN.TXT, DORINFOx.DEF, "
         "SFDOORS.DAT, USERINFO.DAT, GTUSER.BBS, TRIBBS.SYS; nothing is logged "
         "in TARVEL.ERR\n",
     .log = "",
     .checkSays = "notice: Configuration error!  You must specify the path to "
                  "one of the following:",
     .checkExitCode = 1},
    {.what = "%PCBNODE% with PCBNODE unset",
     .config = Config(kDropFileLine),
     .environment = {},
     .report =
         "zembrol: DOOR.SYS: {}/NODE/DOOR.SYS: not found (PCBNODE is not set): "
         "error 53 \"File not found\" in line 30, logged in TARVEL.ERR\n",
     .log = "Tarvelin: ERROR #  53  in Line 30 ",
     .checkSays = "warning: configuration line 1 has the token %PCBNODE%, but "
                  "PCBNODE is not set: the token is left out of the path",
     .checkExitCode = 1},
    {.what = "a typo in the configuration's path",
     .config = Config(kDropFileLine),
     .environment = kNodeOne,
     .configArgument = "ZEMBROL.CGF",
     .report = "zembrol: ZEMBROL.CGF: {}/ZEMBROL.CGF: not found: error "
               "53 \"File not found\" in line 8, logged in TARVEL.ERR\n",
     .log = "Tarvelin: ERROR #  53  in Line 8 ",
     .checkSays = "error report: 53 \"File not found\" in line 8",
     .checkExitCode = 1},
    {.what = "the door's folder not writable",
     .config = Config(kDropFileLine),
     .environment = kNodeOne,
     .folderReadOnly = true,
     .report =
         "zembrol: NOWAY.TXT: {}/NOWAY.TXT: permission denied: error 70 "
         "\"Permission denied\" in line 91; TARVEL.ERR ({}/TARVEL.ERR) cannot "
         "be written: permission denied, so its line is told here instead: "
         "Tarvelin: ERROR #  70  in Line 91  ON {date}\n",
     .log = "",
     .checkSays = "problem: the door's folder {} is not writable by user id ",
     .checkExitCode = 1},
    {.what = "POSTMSTR not on PATH, posting on",
     .config = Config(kDropFileLine, "Y"),
     .environment = {{"PCBNODE", "1"}, {"PATH", "/usr/bin:/bin"}},
     .report =
         "zembrol: POSTMSTR: PATH=/usr/bin:/bin: cannot be started (not found "
         "on PATH), so the messages of this denial are not posted (posting is "
         "on: configuration line 6 is \"Y\")\n",
     .log = "",
     .checkSays = "warning: posting is on, but POSTMSTR is not on PATH "
                  "(/usr/bin:/bin): a denied caller's messages would not be "
                  "posted",
     .checkExitCode = 0},
    {.what = "a configuration saved with a byte-order mark",
     .config = "\xEF\xBB\xBF" + Config(kDropFileLine),
     .environment = kNodeOne,
     .report = "zembrol: DOOR.SYS: {}/<EF BB BF>NODE1/DOOR.SYS: not "
               "found (configuration line 1 holds a byte-order mark "
               "(EF BB BF) at column 1): error 53 \"File not found\" in "
               "line 30, logged in TARVEL.ERR\n",
     .log = "Tarvelin: ERROR #  53  in Line 30 ",
     .checkSays = "warning: configuration line 1 holds a byte-order mark (EF "
                  "BB BF) at column 1: \"<EF BB BF>NODE%PCBNODE%/DOOR.SYS\", "
                  "so the drop file's name is not what it seems",
     .checkExitCode = 1},
    {.what = "an empty exemption entry",
     .config = Config(kDropFileLine, "N", ""),
     .environment = kNodeOne,
     .report =
         "zembrol: ZEMBROL.CFG: {}/ZEMBROL.CFG: exemption entry 2 (line 9) is "
         "empty, so it exempts every caller whose drop file is not "
         "USERINFO.DAT: JOHN DOE went back to the BBS unchecked\n",
     .log = "",
     .checkSays = "warning: exempt entry 2 (configuration line 9) is empty: "
                  "it exempts every caller whose drop file is not "
                  "USERINFO.DAT (an entry is compared with USERINFO.DAT line "
                  "12 only, which the other formats leave empty)",
     .checkExitCode = 0},
    // The link is looked for on a serial port that is not there, while the
    // caller waits on the door's standard input, output and error.
    {.what = "a forgotten /FD",
     .config = Config(kDropFileLine),
     .environment = {{"PCBNODE", "1"}, {"TARVEL_COM1", "/nonexistent/ttyS9"}},
     .switches = {},
     .report = "zembrol: no link to the caller: /nonexistent/ttyS9: "
               "No such file or directory\n",
     .log = "",
     .checkSays = "problem: the link's device /nonexistent/ttyS9 does not "
                  "exist: the door would find no caller",
     .checkExitCode = 1},
    {.what = "a posting flag in lower case",
     .config = Config(kDropFileLine, "y"),
     .environment = kNodeOne,
     .report = "",
     .log = "",
     .checkSays = "warning: post messages (configuration line 6) is \"y\": "
                  "only an upper-case Y posts the messages, so this posts none",
     .checkExitCode = 0},
};

TEST_P(SysopMistakes, AreToldWhereTheSysopLooksAndNeverToTheCaller) {
  const auto& [index, standardError] = GetParam();
  const Mistake& mistake = kMistakes[index];
  std::string door = folder.Path().string();
  Prepare(mistake);

  BbsRun run = RunAsTheBbs(mistake, standardError);
  EXPECT_EQ(run.exitCode, 0);
  // What the caller received (the pty, and a pipe the BBS sends on) holds
  // no report, nor any path of the BBS's; a log the sysop asked for holds
  // it.
  EXPECT_EQ(run.callerSaw.find("zembrol:"), std::string::npos) << run.callerSaw;
  EXPECT_EQ(run.callerSaw.find(door), std::string::npos) << run.callerSaw;
  EXPECT_EQ(WithoutDate(run.errors),
            standardError == StandardError::kALogAskedFor
                ? Filled(mistake.report, door)
                : "");
  // The journal has the report in every launch.
  EXPECT_EQ(WithoutDate(Reported(journal)), Filled(mistake.report, door));
  for (const fakes::JournalSocket::Message& message : journal.Messages())
    EXPECT_TRUE(message.ident.starts_with("zembrol[")) << message.ident;
  if (mistake.log.empty()) {
    EXPECT_FALSE(folder.Exists("TARVEL.ERR")) << folder.Read("TARVEL.ERR");
  } else {
    std::string log = folder.Read("TARVEL.ERR");
    EXPECT_EQ(log.find(mistake.log), 0u) << log;
    EXPECT_EQ(fakes::CountOf(log, "\r\n"), 1u) << log;
  }

  // The check, as the sysop runs it from a shell in the door's folder.
  std::vector<std::string> checkArguments = {"--check", mistake.configArgument};
  checkArguments.insert(checkArguments.end(), mistake.switches.begin(),
                        mistake.switches.end());
  fakes::DoorRun check = fakes::RunProgram(
      folder.Path(), Command(mistake, checkArguments), mistake.environment);
  EXPECT_EQ(check.exitCode, mistake.checkExitCode) << check.output;
  EXPECT_NE(check.output.find(Filled(mistake.checkSays, door)),
            std::string::npos)
      << check.output;
  EXPECT_EQ(check.errors, "");
}

std::string WhereNamed(StandardError where) {
  switch (where) {
    case StandardError::kThePty:
      return "_StandardErrorThePty";
    case StandardError::kAPipeToTheCaller:
      return "_StandardErrorAPipeToTheCaller";
    case StandardError::kALogAskedFor:
      return "_StandardErrorALogAskedFor";
  }
  return "";
}

INSTANTIATE_TEST_SUITE_P(
    Table, SysopMistakes,
    ::testing::Combine(::testing::Range<std::size_t>(0, std::size(kMistakes)),
                       ::testing::Values(StandardError::kThePty,
                                         StandardError::kAPipeToTheCaller,
                                         StandardError::kALogAskedFor)),
    [](const ::testing::TestParamInfo<MistakeRun>& info) {
      std::string name;
      for (char c : std::string(kMistakes[std::get<0>(info.param)].what))
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
      return name + WhereNamed(std::get<1>(info.param));
    });

}  // namespace
