// SPDX-License-Identifier: MIT
// The two scripts that come with the door, run as a BBS runs them:
//   - zembrol-node, which starts the door for one node in that node's own
//     folder: what it hands the door, and its own mistakes, told to the
//     system journal and never on standard error unless asked;
//   - the example node's POSTMSTR, which the door runs for a denied caller:
//     both messages reach the journal (logger) and local mail (sendmail).
// The journal is a syslog socket of the test's own (TARVEL_JOURNAL names
// it, as for the door), which the system's logger writes to; sendmail is a
// fake on PATH in the test's scratch folder that writes down what it was
// given, and so is logger where a test must see that it is not run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run_door.h"

namespace {

using fakes::Caller;
using fakes::DoorLaunch;
using fakes::DoorProcess;
using fakes::kCursorRequest;
using fakes::PtyPair;
using fakes::ScratchFolder;

constexpr int kDoorMs = 15000;
const std::string kDoorFolder = "doors/zembrol";

std::string Wrapper() { return fakes::ZembrolBinary() + "-node"; }

std::string SourceFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void MakeRunnable(const ScratchFolder& root, const std::string& name,
                  const std::string& script) {
  root.Write(name, script);
  std::filesystem::permissions(root.Path() / name,
                               std::filesystem::perms::owner_all);
}

// A scratch BBS: the door's folder with node 2's folder, a fake sendmail
// (and with `fakeLogger` a fake logger) that appends its arguments and its
// input to a log of its own.
class Host {
 public:
  explicit Host(bool fakeLogger = false) {
    for (const char* tool : {"logger", "sendmail"})
      if (fakeLogger || std::string(tool) == "sendmail")
        MakeRunnable(
            root_, std::string("fakebin/") + tool,
            "#!/bin/sh\n"
            "{ printf 'ARGUMENTS'; printf ' [%s]' \"$@\"; echo;"
            " [ \"${0##*/}\" = sendmail ] && cat; } >>'" +
                (root_.Path() / (std::string(tool) + ".log")).string() + "'\n");
    std::filesystem::create_directories(root_.Path() / kDoorFolder / "node2");
  }
  const ScratchFolder& Root() const { return root_; }
  std::string Folder() const { return (root_.Path() / kDoorFolder).string(); }
  std::string Path() const {
    return (root_.Path() / "fakebin").string() + ":" +
           std::filesystem::path(fakes::ZembrolBinary())
               .parent_path()
               .string() +
           ":/usr/bin:/bin";
  }
  std::string Log(const std::string& tool) const {
    return root_.Exists(tool + ".log") ? root_.Read(tool + ".log") : "";
  }

 private:
  ScratchFolder root_;
};

// zembrol-node's mistakes: each ends with exit code 1 and is told to the
// journal as an error, and on standard error only when the sysop asks
// (TARVEL_STDERR=on, or --check at a shell). The journal is left alone
// with TARVEL_JOURNAL=off.
struct WrapperMistake {
  const char* what;
  std::vector<std::string> arguments;  // {folder} the door's folder
  const char* told;
};

const WrapperMistake kWrapperMistakes[] = {
    {"node that is no number",
     {"{folder}", "2;id", "stdio"},
     "is not a number"},
    {"node without a folder",
     {"{folder}", "7", "stdio"},
     "make node 7's folder"},
    {"folder that is no full path",
     {"doors/zembrol", "2", "stdio"},
     "is not a full path"},
    {"word that is no setting",
     {"{folder}", "2", "stdio", "PCBNODE"},
     "is no setting NAME=value"},
    {"setting with a name of no variable",
     {"{folder}", "2", "stdio", "A-B=1"},
     "is no setting NAME=value"},
    {"too few words", {"{folder}", "2"}, "usage: zembrol-node"},
};

TEST(NodeWrapper, MistakesGoToTheJournalAndStandardErrorOnlyWhenAsked) {
  for (const WrapperMistake& mistake : kWrapperMistakes) {
    for (const char* stderrSetting : {"", "on"}) {
      Host host;
      fakes::JournalSocket journal;
      std::vector<std::string> command{Wrapper()};
      for (const std::string& word : mistake.arguments)
        command.push_back(word == "{folder}" ? host.Folder() : word);
      std::map<std::string, std::string> environment = journal.Environment();
      environment["PATH"] = host.Path();
      if (*stderrSetting) environment["TARVEL_STDERR"] = stderrSetting;
      fakes::DoorRun run =
          fakes::RunProgram(host.Root().Path(), command, environment);
      EXPECT_EQ(run.exitCode, 1) << mistake.what;
      const auto& messages = journal.Messages();
      ASSERT_EQ(messages.size(), 1u) << mistake.what;
      EXPECT_EQ(messages[0].priority, 11) << "a user error";
      EXPECT_TRUE(messages[0].ident.starts_with("zembrol["))
          << messages[0].ident;
      EXPECT_TRUE(messages[0].text.starts_with("zembrol-node: "));
      EXPECT_NE(messages[0].text.find(mistake.told), std::string::npos)
          << mistake.what << ": " << messages[0].text;
      if (*stderrSetting) {
        EXPECT_NE(run.errors.find(mistake.told), std::string::npos)
            << mistake.what;
      } else {
        EXPECT_EQ(run.errors, "") << mistake.what;
      }
    }
  }
}

TEST(NodeWrapper, JournalOffLeavesTheJournalAlone) {
  Host host(true);
  fakes::DoorRun run = fakes::RunProgram(
      host.Root().Path(), {Wrapper(), host.Folder(), "7", "stdio"},
      {{"PATH", host.Path()}, {"TARVEL_JOURNAL", "off"}});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(host.Log("logger"), "");
  EXPECT_EQ(run.errors, "");
}

// With --check the door checks node 2 as the BBS will run it: in node 2's
// folder, with the node number, the link and the settings the command line
// names, and the words after --check.
TEST(NodeWrapper, CheckRunsInTheNodesFolderWithTheCommandLinesSettings) {
  Host host;
  const ScratchFolder& root = host.Root();
  root.Write("bbs/node2/DOOR.SYS",
             fakes::DoorSysFor("COM1:", "JANE CALLER", 10, 50));
  root.Write("kept/DOOR.SYS.2",
             fakes::DoorSysFor("COM1:", "KEPT CALLER", 10, 50));
  root.Write(kDoorFolder + "/ZEMBROL.CFG",
             fakes::DoorConfig(
                 (root.Path() / "bbs/node%PCBNODE%/DOOR.SYS").string(), "0"));
  std::filesystem::create_symlink(
      "../ZEMBROL.CFG", root.Path() / kDoorFolder / "node2/ZEMBROL.CFG");
  fakes::DoorRun run = fakes::RunProgram(
      root.Path(),
      {Wrapper(), host.Folder(), "2", "fd:3:raw", "TARVEL_CHARSET=auto",
       "--check", "--drop-file", (root.Path() / "kept/DOOR.SYS.2").string()},
      {{"PATH", host.Path()}});
  // Line 1 upper-cased, its token replaced by the node's number.
  EXPECT_NE(run.output.find("/BBS/NODE2/DOOR.SYS\n"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("caller: KEPT CALLER"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("link: TARVEL_FOSSIL=fd:3:raw\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find((root.Path() / kDoorFolder / "node2").string()),
            std::string::npos)
      << run.output;
  EXPECT_EQ(host.Log("logger"), "");
}

// A denied caller on node 2, run through zembrol-node with the example's
// POSTMSTR in the door's folder (found there through PATH): the two
// messages reach the journal, a line for each line of their text, and the
// local mail, addressed only to the mail's own recipient. The caller's name
// holds shell words and an escape byte: they stay text, the escape a "?".
TEST(ExamplePostmaster, DeniedCallersMessagesReachTheJournalAndTheMail) {
  Host host;
  const ScratchFolder& root = host.Root();
  const std::string name = "JANE $(touch HACKED);\x1b[2J CALLER";
  root.Write("bbs/node2/DOOR.SYS", fakes::DoorSysFor("COM1:", name, 10, 50));
  std::string config = fakes::DoorConfig(
      (root.Path() / "bbs/node%PCBNODE%/DOOR.SYS").string(), "0");
  // Posting on, conference 7.
  std::size_t posting = config.find("\r\nN\r\n1\r\n");
  ASSERT_NE(posting, std::string::npos);
  config.replace(posting, 8, "\r\nY\r\n7\r\n");
  root.Write(kDoorFolder + "/ZEMBROL.CFG", config);
  root.Write(kDoorFolder + "/Zembrol.IMP",
             "Your downloads are far above your uploads.\r\nUpload first.\r\n");
  MakeRunnable(root, kDoorFolder + "/POSTMSTR",
               SourceFile(fakes::SourceDir() / "example/POSTMSTR"));
  for (const char* shared : {"ZEMBROL.CFG", "Zembrol.IMP"})
    std::filesystem::create_symlink(
        std::string("../") + shared,
        root.Path() / kDoorFolder / "node2" / shared);

  fakes::JournalSocket journalSocket;
  PtyPair pty;
  DoorLaunch launch;
  launch.program = Wrapper();
  launch.arguments = {host.Folder(), "2", "stdio"};
  launch.environment = journalSocket.Environment();
  launch.environment["PATH"] = host.Path();
  launch.controllingTerminal = pty.SlaveName();
  DoorProcess door(root.Path(), launch);
  ASSERT_TRUE(door.Started());
  Caller caller(pty.Master(), false);
  ASSERT_TRUE(caller.WaitFor(kCursorRequest, kDoorMs)) << caller.Wire();
  caller.Type("\x1b[12;40R");
  for (int prompt = 0; prompt < 5 && door.Running(); ++prompt)
    if (caller.WaitFor("Continue", 500)) caller.Type("\r");
  EXPECT_EQ(door.Wait(kDoorMs), 0);

  const std::string caller_ = "JANE $(TOUCH HACKED);?[2J CALLER";
  // The messages are notices of the ident zembrol.
  std::string journal;
  for (const auto& message : journalSocket.Messages())
    if (message.ident == "zembrol" && message.priority == 13)
      journal += message.text + "\n";
  for (const std::string& line :
       {"message to " + caller_ +
            " from SYSOP, conference 7, \"Door Access\": Your downloads are "
            "far above your uploads.",
        "message to " + caller_ +
            " from SYSOP, conference 7, \"Door Access\": Upload first.",
        std::string("message to JOE SYSOP from BADBOY, conference 7, \"User "
                    "BUSTED!\": ")})
    EXPECT_NE(journal.find(line), std::string::npos) << line << "\n" << journal;
  EXPECT_EQ(journal.find('\x1b'), std::string::npos);

  std::string mail = host.Log("sendmail");
  EXPECT_EQ(fakes::CountOf(mail, "ARGUMENTS [-i] [--] [root]\n"), 2u) << mail;
  EXPECT_NE(mail.find("To: root\nSubject: [zembrol] Door Access (to " +
                      caller_ + " from SYSOP, conference 7)\n\nYour downloads"),
            std::string::npos)
      << mail;
  EXPECT_NE(mail.find("Subject: [zembrol] User BUSTED! (to JOE SYSOP from "
                      "BADBOY, conference 7)"),
            std::string::npos)
      << mail;
  EXPECT_EQ(mail.find('\x1b'), std::string::npos);
  // The shell words of the name ran nowhere.
  EXPECT_FALSE(root.Exists("HACKED"));
  EXPECT_FALSE(root.Exists(kDoorFolder + "/node2/HACKED"));
  EXPECT_FALSE(root.Exists(kDoorFolder + "/node2/TARVEL.ERR"));
  EXPECT_TRUE(root.Exists(kDoorFolder + "/node2/NOWAY.TXT"));
}

}  // namespace
