// SPDX-License-Identifier: MIT
// The README's launch recipes, run as the sysop types them into the BBS's
// door set-up. First the tested recipes of ENiGMA½, WWIV and Synchronet
// (below, read from the README's table); then one for each family of BBS: the
// command line the BBS starts (through /usr/bin/env, so no shell is needed to
// set a variable), the placeholders filled as the BBS fills them, the door's
// own folder as its working folder and the caller's drop file in the node's
// folder.
//   - a pty on standard input and output, the node number only on the
//     command line;
//   - a socket left open on a descriptor that the command line names;
//   - a port on which the BBS waits for the door to connect (raw bytes: the
//     BBS decodes its caller's telnet);
//   - a modem on a serial port (a pty stands in for it), the sysop watching
//     on the BBS's own terminal (a second pty).
// Then the wrapper script that ends in exec, under the BBS's hang-up, and a
// BBS that cleans the node's folder as soon as the door has ended.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "links.h"
#include "run_door.h"
#include "tarvel/line_file.h"

namespace {

using fakes::Caller;
using fakes::DoorLaunch;
using fakes::DoorProcess;
using fakes::kCursorRequest;
using fakes::Link;
using fakes::PtyPair;
using fakes::ScratchFolder;

const std::string kCursorReply = "\x1b[12;40R";
const std::string kTelnetAgrees = "\xff\xfd\x01\xff\xfd\x03";
// The denial screen: CP437 box drawing around a 0xFF, which a telnet link
// doubles and a raw one sends once.
const std::string kScreen =
    "\xc9\xcd\xcd\xbb\r\n\xba\xff\xba Recipe screen\r\n\xc8\xcd\xcd\xbc\r\n";
constexpr int kDoorMs = 15000;
// The BBS's wait between its SIGHUP and its SIGTERM.
constexpr int kBbsGraceMs = 5000;

// Where the BBS keeps things: its node folders and the door's folder for
// node 2 (ZEMBROL.CFG, ZEMBROL.ANS; NOWAY.TXT and TARVEL.ERR are written
// there), one of a folder per node.
const std::string kNodeFolder = "bbs/node2";
const std::string kDoorFolder = "doors/zembrol/node2";

// A recipe: the command the sysop types into the BBS's door set-up, with
// the BBS's placeholders in braces: {node} the node number, {link} the
// link's name (fd:%H filled in, the port the BBS listens on, the serial
// device), {console} the sysop's terminal, {zembrol} the installed door.
struct Recipe {
  const char* name;
  const char* link;  // a kind of fakes::MakeLink
  std::vector<std::string> command;
  bool sysopTerminal = false;
};

const Recipe kRecipes[] = {
    {"PtyWithStdio",
     "StdioPty",
     {"/usr/bin/env", "PCBNODE={node}", "{zembrol}", "ZEMBROL.CFG", "/FD"}},
    {"SocketOnTheCommandLine",
     "InheritedSocket",
     {"/usr/bin/env", "PCBNODE={node}", "TARVEL_COM1={link}", "{zembrol}",
      "ZEMBROL.CFG"}},
    {"DoorConnectsBack",
     "TcpConnection",
     {"/usr/bin/env", "PCBNODE={node}", "TARVEL_COM1={link}", "{zembrol}",
      "ZEMBROL.CFG"}},
    {"ModemOnASerialPort",
     "DevicePty",
     {"/usr/bin/env", "PCBNODE={node}", "TARVEL_COM1={link}",
      "TARVEL_CONSOLE={console}", "{zembrol}", "ZEMBROL.CFG"},
     true},
};

std::string Replaced(std::string word, const std::string& placeholder,
                     const std::string& value) {
  for (std::size_t at = word.find(placeholder); at != std::string::npos;
       at = word.find(placeholder, at + value.size()))
    word.replace(at, placeholder.size(), value);
  return word;
}

// Lays out the BBS: the caller's drop file in node 2's folder, another
// node's beside it, and the door's folder with one configuration for every
// node, whose first line names the node's folder through %PCBNODE%.
void LayOutBbs(const ScratchFolder& root) {
  root.Write(kNodeFolder + "/DOOR.SYS",
             fakes::DoorSysFor("COM1:", "JANE CALLER", 10, 50));
  root.Write("bbs/node1/DOOR.SYS",
             fakes::DoorSysFor("COM1:", "NODE ONE", 10, 50));
  root.Write(kDoorFolder + "/ZEMBROL.CFG",
             fakes::DoorConfig(
                 (root.Path() / "bbs/node%PCBNODE%/DOOR.SYS").string(), "0"));
  root.Write(kDoorFolder + "/ZEMBROL.ANS", kScreen);
}

// What the BBS finds once the process it started has ended: the caller's
// drop file written back whole (by rename, so a new file), nothing else in
// the node's folder (so a BBS that deletes the drop file, or the folder,
// after the door loses nothing), the other node's file as it was, and no
// error in the door's log.
void ExpectNodeComplete(const ScratchFolder& root, ino_t dropFileBefore) {
  std::filesystem::path dropFile = root.Path() / kNodeFolder / "DOOR.SYS";
  EXPECT_NE(fakes::InodeOf(dropFile), dropFileBefore) << "not written back";
  std::vector<std::string> lines =
      tarvel::SplitLines(root.Read(kNodeFolder + "/DOOR.SYS"));
  ASSERT_EQ(lines.size(), 52u);
  EXPECT_EQ(lines[9], "JANE CALLER");
  EXPECT_EQ(lines[47], "10");
  EXPECT_EQ(lines[48], "50");
  std::vector<std::string> entries;
  for (const auto& entry :
       std::filesystem::directory_iterator(root.Path() / kNodeFolder))
    entries.push_back(entry.path().filename().string());
  EXPECT_EQ(entries, std::vector<std::string>{"DOOR.SYS"});
  EXPECT_EQ(root.Read("bbs/node1/DOOR.SYS"),
            fakes::DoorSysFor("COM1:", "NODE ONE", 10, 50));
  EXPECT_FALSE(root.Exists(kDoorFolder + "/TARVEL.ERR"))
      << root.Read(kDoorFolder + "/TARVEL.ERR");
}

// A recipe is named by its family in the test output.
void PrintTo(const Recipe& recipe, std::ostream* out) { *out << recipe.name; }

class LaunchRecipe : public ::testing::TestWithParam<Recipe> {};

TEST_P(LaunchRecipe, DeniedCallerSeesTheScreenAndTheNodeIsComplete) {
  const Recipe& recipe = GetParam();
  ScratchFolder root;
  LayOutBbs(root);
  ino_t dropFileBefore = fakes::InodeOf(root.Path() / kNodeFolder / "DOOR.SYS");
  std::unique_ptr<Link> link = fakes::MakeLink(recipe.link);
  PtyPair console;
  termios consoleBefore = console.SlaveSettings();
  termios linkBefore{};
  if (const PtyPair* terminal = link->Terminal())
    linkBefore = terminal->SlaveSettings();

  DoorLaunch launch;
  link->Hand(launch);
  launch.program = recipe.command.front();
  for (std::size_t i = 1; i < recipe.command.size(); ++i) {
    std::string word = recipe.command[i];
    word = Replaced(word, "{node}", "2");
    word = Replaced(word, "{link}", link->Name());
    word = Replaced(word, "{console}", console.SlaveName());
    word = Replaced(word, "{zembrol}", fakes::ZembrolBinary());
    launch.arguments.push_back(word);
  }
  // The sysop's terminal is named, never left to a default: none unless
  // the recipe names one.
  launch.environment["TARVEL_CONSOLE"] = "none";
  launch.environment["TERM"] = "xterm";

  // The sysop's terminal is read all along, as a terminal emulator would.
  Caller sysop(console.Master(), false);
  std::atomic<bool> done = false;
  std::thread watcher([&] {
    while (!done) sysop.ReadFor(50);
  });

  DoorProcess door(root.Path() / kDoorFolder, launch);
  ASSERT_TRUE(door.Started());
  ASSERT_TRUE(link->Connect());
  Caller caller(link->CallerFd(), link->Telnet());
  EXPECT_TRUE(caller.WaitFor(kCursorRequest, kDoorMs)) << caller.Wire();
  if (link->Telnet()) caller.SendRaw(kTelnetAgrees);
  caller.Type(kCursorReply);
  EXPECT_TRUE(caller.WaitFor("to Continue", kDoorMs)) << caller.Data();
  EXPECT_NE(caller.Data().find("\xba\xff\xba Recipe screen"), std::string::npos)
      << caller.Data();
  if (link->Telnet()) {
    EXPECT_NE(caller.Wire().find("\xba\xff\xff\xba"), std::string::npos);
  } else {
    EXPECT_EQ(fakes::CountOf(caller.Wire(), "\xff"), 1u) << caller.Wire();
  }
  caller.Type("\r");
  EXPECT_EQ(door.Wait(kDoorMs), 0);
  done = true;
  watcher.join();

  ExpectNodeComplete(root, dropFileBefore);
  EXPECT_TRUE(root.Exists(kDoorFolder + "/NOWAY.TXT"));
  if (const PtyPair* terminal = link->Terminal()) {
    EXPECT_TRUE(
        fakes::SameTerminalSettings(terminal->SlaveSettings(), linkBefore));
  }
  if (recipe.sysopTerminal) {
    // The sysop saw the caller on the status line; the caller did not.
    EXPECT_NE(sysop.Wire().find("JANE CALLER"), std::string::npos);
    EXPECT_EQ(caller.Data().find("JANE CALLER"), std::string::npos);
    EXPECT_TRUE(
        fakes::SameTerminalSettings(console.SlaveSettings(), consoleBefore));
  }
}

INSTANTIATE_TEST_SUITE_P(Families, LaunchRecipe, ::testing::ValuesIn(kRecipes),
                         [](const auto& info) { return info.param.name; });

// The wrapper script of the README: it goes to the door's folder and ends
// in exec, so the process the BBS started, and signals at the hang-up, is
// the door itself. The BBS's SIGHUP makes the door write the drop file back
// and end; only then does the BBS see its process end and clean the node's
// folder.
TEST(WrapperScript, ExecLetsTheDoorFinishBeforeTheBbsCleansTheNode) {
  ScratchFolder root;
  LayOutBbs(root);
  ino_t dropFileBefore = fakes::InodeOf(root.Path() / kNodeFolder / "DOOR.SYS");
  std::filesystem::path script = root.Path() / "bbs/zembrol.sh";
  root.Write("bbs/zembrol.sh",
             "#!/bin/sh\n"
             "# Started by the BBS as: zembrol.sh {node}\n"
             "cd '" +
                 (root.Path() / kDoorFolder).string() +
                 "' || exit 1\n"
                 "exec /usr/bin/env PCBNODE=\"$1\" '" +
                 fakes::ZembrolBinary() + "' ZEMBROL.CFG /FD\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  fakes::StdioPty link;
  DoorLaunch launch;
  link.Hand(launch);
  launch.program = script.string();
  launch.arguments = {"2"};
  launch.environment["TARVEL_CONSOLE"] = "none";
  // The BBS starts the script from its own folder.
  DoorProcess door(root.Path() / "bbs", launch);
  ASSERT_TRUE(door.Started());
  Caller caller(link.CallerFd(), false);
  ASSERT_TRUE(caller.WaitFor(kCursorRequest, kDoorMs)) << caller.Wire();
  caller.Type(kCursorReply);
  ASSERT_TRUE(caller.WaitFor("to Continue", kDoorMs)) << caller.Data();

  // The caller hangs up: the BBS sends SIGHUP to the process it started.
  door.Signal(SIGHUP);
  bool endedBeforeSigterm = door.EndsWithin(kBbsGraceMs);
  if (!endedBeforeSigterm) door.Signal(SIGTERM);
  EXPECT_TRUE(endedBeforeSigterm) << "the door still ran 5 s after SIGHUP";
  EXPECT_EQ(door.Wait(kDoorMs), 0);
  ExpectNodeComplete(root, dropFileBefore);
  // The BBS cleans the node's folder; the door's folder keeps its own.
  std::filesystem::remove_all(root.Path() / kNodeFolder);
  EXPECT_TRUE(root.Exists(kDoorFolder + "/ZEMBROL.CFG"));
  EXPECT_TRUE(root.Exists(kDoorFolder + "/NOWAY.TXT"));
}

// ---------------------------------------------------------------------------
// The README's tested recipes: one row for each way ENiGMA½, WWIV and
// Synchronet start a door. Each row's command line is read from the README's
// table, so the table and the test cannot drift apart, and run through a
// launcher that behaves as that BBS was measured to behave:
//   - its shell: ENiGMA½ starts `cmd` with `args` as they are, WWIV hands
//     the line to /bin/bash -c, Synchronet splits a native program's line
//     into its words;
//   - its limit: WWIV's chain editor cuts a line at 79 characters,
//     Synchronet cuts it at 100, without a word: the launcher cuts the same;
//   - the folder it starts the door in: its own (WWIV's folder, Synchronet's
//     ctrl), never the door's;
//   - where it writes the drop file: ENiGMA½ below drop/node<N>/, WWIV
//     below e/<N>/temp/, Synchronet in the node's folder;
//   - the link: a pty whose bytes it copies to the caller (ENiGMA½, WWIV's
//     STDIO, Synchronet's Standard), the caller's own telnet connection
//     (WWIV's DOOR32), a socket on which it did the telnet (Synchronet's
//     Socket), a port it waits on for the door (WWIV's Listen Socket Port);
//   - whether it escapes 0xFF on the way to the caller (WWIV's STDIO does
//     not), and what it does to the caller's typing before the door gets it
//     (it decodes the caller's telnet; Synchronet's Standard sends one
//     stray CR before any key);
//   - where standard error goes: the caller's pty, or the BBS's log.
// The caller is a telnet client with a CP437 terminal. The README's own
// paths (/bbs/..., /sbbs/...) stand below the test's scratch folder, and
// the installed zembrol-node is the build's.

std::string Readme() {
  std::ifstream in(fakes::SourceDir() / "README.md", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Trimmed(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The cells of the README's table row whose first cell is `first`.
std::vector<std::string> TableRow(const std::string& readme,
                                  const std::string& first) {
  std::istringstream lines(readme);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("| " + first + " |", 0) != 0) continue;
    std::vector<std::string> cells;
    std::size_t start = 1;
    for (std::size_t bar = line.find('|', start); bar != std::string::npos;
         start = bar + 1, bar = line.find('|', start))
      cells.push_back(Trimmed(line.substr(start, bar - start)));
    return cells;
  }
  return {};
}

// The texts between backticks.
std::vector<std::string> CodeSpans(const std::string& text) {
  std::vector<std::string> spans;
  for (std::size_t open = text.find('`'); open != std::string::npos;) {
    std::size_t close = text.find('`', open + 1);
    if (close == std::string::npos) break;
    spans.push_back(text.substr(open + 1, close - open - 1));
    open = text.find('`', close + 1);
  }
  return spans;
}

// The texts between double quotes (an ENiGMA½ `args` list).
std::vector<std::string> Quoted(const std::string& text) {
  std::vector<std::string> words;
  for (std::size_t open = text.find('"'); open != std::string::npos;) {
    std::size_t close = text.find('"', open + 1);
    if (close == std::string::npos) break;
    words.push_back(text.substr(open + 1, close - open - 1));
    open = text.find('"', close + 1);
  }
  return words;
}

// The indented code block that comes first after `after` in the README,
// unindented.
std::string CodeBlockAfter(const std::string& readme,
                           const std::string& after) {
  std::size_t at = readme.find(after);
  if (at == std::string::npos) return "";
  std::istringstream lines(readme.substr(at));
  std::string block;
  bool inBlock = false;
  for (std::string line; std::getline(lines, line);) {
    bool indented = line.rfind("    ", 0) == 0;
    if (indented) {
      block += line.substr(4) + "\n";
      inBlock = true;
    } else if (inBlock && !line.empty()) {
      break;
    }
  }
  return block;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The README's paths put below the scratch folder: /bbs/... and /sbbs/...
// where a path starts (at the start, after a blank, a quote or "="), and
// the installed zembrol-node as the build's.
std::string InRoot(const std::string& text, const std::filesystem::path& root) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool pathStart =
        i == 0 || std::string(" \"'=").find(text[i - 1]) != std::string::npos;
    if (pathStart && text.compare(i, 21, "/usr/bin/zembrol-node") == 0) {
      out += fakes::ZembrolBinary() + "-node";
      i += 20;
      continue;
    }
    if (pathStart &&
        (text.compare(i, 5, "/bbs/") == 0 || text.compare(i, 6, "/sbbs/") == 0))
      out += root.string();
    out += text[i];
  }
  return out;
}

// A program's path as execvp finds a bare name on PATH.
std::string OnPath(const std::string& name, const std::string& path) {
  if (name.find('/') != std::string::npos) return name;
  std::istringstream folders(path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    std::string full = folder + "/" + name;
    if (::access(full.c_str(), X_OK) == 0) return full;
  }
  return name;
}

enum class Shell { kNone, kBash, kWords };
enum class DoorEnd { kPty, kCallersSocket, kRelaySocket, kConnectBack };
enum class Errors { kCallersPty, kLog };

// A BBS's launch mode, as it was measured.
struct Bbs {
  const char* row;  // the first cell of the README's row
  const char* name;
  std::size_t limit;  // where it cuts a command line; 0: nowhere seen
  Shell shell;
  DoorEnd end;
  bool escapesFf;        // 0xFF from the door goes to the caller as FF FF
  Errors errors;         // where the door's standard error goes
  const char* home;      // the folder it starts the door in
  const char* dropFile;  // where it writes node 2's DOOR.SYS
  // Its placeholders: the node number, the socket's descriptor, the port.
  const char* nodeMark;
  const char* socketMark;
  const char* portMark;
  const char* strayFirstByte;  // what reaches the door before any key
};

void PrintTo(const Bbs& bbs, std::ostream* out) { *out << bbs.name; }

const Bbs kBbses[] = {
    {"ENiGMA½, `io: stdio`", "EnigmaStdio", 0, Shell::kNone, DoorEnd::kPty,
     true, Errors::kCallersPty, "/bbs/enigma-bbs",
     "/bbs/enigma-bbs/drop/node2/DOOR.SYS", "{node}", "", "", ""},
    {"WWIV 5.9, `DOOR32 (Socket)`", "WwivDoor32Socket", 79, Shell::kBash,
     DoorEnd::kCallersSocket, false, Errors::kLog, "/bbs/wwiv",
     "/bbs/wwiv/e/2/temp/door.sys", "%N", "%H", "%Z", ""},
    {"WWIV 5.9, `STDIO`", "WwivStdio", 79, Shell::kBash, DoorEnd::kPty, false,
     Errors::kCallersPty, "/bbs/wwiv", "/bbs/wwiv/e/2/temp/door.sys", "%N",
     "%H", "%Z", ""},
    {"WWIV 5.9, `Listen Socket Port`", "WwivListenSocketPort", 79, Shell::kBash,
     DoorEnd::kConnectBack, true, Errors::kLog, "/bbs/wwiv",
     "/bbs/wwiv/e/2/temp/door.sys", "%N", "%H", "%Z", ""},
    {"Synchronet 3.22, `Standard`", "SynchronetStandard", 100, Shell::kWords,
     DoorEnd::kPty, true, Errors::kLog, "/sbbs/ctrl", "/sbbs/node2/DOOR.SYS",
     "%#", "%H", "", "\r"},
    // Where Synchronet's Socket mode sends a door's standard error was not
    // measured: its log, as in its untranslated Standard mode.
    {"Synchronet 3.22, `Socket`", "SynchronetSocket", 100, Shell::kWords,
     DoorEnd::kRelaySocket, true, Errors::kLog, "/sbbs/ctrl",
     "/sbbs/node2/DOOR.SYS", "%#", "%H", "", ""},
};

// The socket's number in the door where a BBS hands one over.
constexpr int kSocketNumber = 5;

// What a BBS that does the telnet itself passes on of its caller's typing:
// the data, with the client's commands taken out and its Enter (CR NUL) one
// CR.
class TelnetDecoder {
 public:
  std::string Decode(const std::string& wire) {
    std::string data;
    for (char c : wire) {
      unsigned char byte = static_cast<unsigned char>(c);
      switch (state_) {
        case kData:
          if (byte == 0xff) {
            state_ = kCommand;
          } else {
            if (!(byte == 0 && lastCr_)) data += c;
            lastCr_ = byte == '\r';
          }
          break;
        case kCommand:
          if (byte == 0xff) {
            data += c;
            state_ = kData;
          } else if (byte >= 0xfb && byte <= 0xfe) {
            state_ = kOption;
          } else {
            state_ = byte == 0xfa ? kSub : kData;
          }
          break;
        case kOption:
          state_ = kData;
          break;
        case kSub:
          if (byte == 0xff) state_ = kSubCommand;
          break;
        case kSubCommand:
          state_ = byte == 0xf0 ? kData : kSub;
          break;
      }
    }
    return data;
  }

 private:
  enum State { kData, kCommand, kOption, kSub, kSubCommand } state_ = kData;
  bool lastCr_ = false;
};

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put =
        ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (put < 0 && errno == ENOTSOCK)
      put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// The BBS between the door and its caller: it copies the door's bytes to
// the caller (escaping 0xFF or not) and the caller's decoded typing to the
// door, until the door's side ends or the BBS is told to stop.
class Relay {
 public:
  Relay(const Bbs& bbs, int listener, int doorSide, int callerSide)
      : bbs_(bbs),
        listener_(listener),
        door_(doorSide),
        caller_(callerSide),
        thread_([this] { Run(); }) {}
  ~Relay() { Stop(); }
  // The connection the door made to the port, once it has (-1 before).
  int Accepted() const { return accepted_; }
  // Ends the relay once what the door sent has been passed on.
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  void Run() {
    if (door_ < 0 && !Accept()) return;
    if (*bbs_.strayFirstByte) WriteAll(door_, bbs_.strayFirstByte);
    TelnetDecoder typing;
    for (int quiet = 0; quiet < 10 || !stop_;) {
      pollfd fds[2] = {{door_, POLLIN, 0}, {caller_, POLLIN, 0}};
      if (::poll(fds, 2, 20) <= 0) {
        ++quiet;
        continue;
      }
      quiet = 0;
      char buffer[4096];
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        ssize_t got = ::read(door_, buffer, sizeof buffer);
        if (got <= 0) return;
        std::string bytes(buffer, static_cast<std::size_t>(got));
        std::string out;
        for (char c : bytes) {
          out += c;
          if (bbs_.escapesFf && c == '\xff') out += c;
        }
        WriteAll(caller_, out);
      }
      if (fds[1].revents & POLLIN) {
        ssize_t got = ::read(caller_, buffer, sizeof buffer);
        if (got <= 0) return;
        WriteAll(door_, typing.Decode(std::string(
                            buffer, static_cast<std::size_t>(got))));
      }
    }
  }

  // Waits for the door to connect to the port it was given.
  bool Accept() {
    for (int waited = 0; waited < 15000 && !stop_; waited += 20) {
      pollfd fd{listener_, POLLIN, 0};
      if (::poll(&fd, 1, 20) == 1) {
        door_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        accepted_ = door_;
        return door_ >= 0;
      }
    }
    return false;
  }

  const Bbs& bbs_;
  int listener_;
  int door_;
  int caller_;
  int accepted_ = -1;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

// The screen the denied caller is shown: CP437 box drawing, a 0xFF before
// a letter (a BBS that does not escape it makes the caller's client
// swallow the letter) and the bytes FF FB 01 (which a client takes as IAC
// WILL ECHO unless the 0xFF is escaped).
const std::string kFieldScreen =
    "\xc9\xcd\xcd\xbb\r\n\xba\xff"
    "A\xba field screen \xff\xfb\x01 end\r\n"
    "\xc8\xcd\xcd\xbc\r\n";
const std::string kFieldScreenShown =
    "\xba\xff"
    "A\xba field screen \xff\xfb\x01 end";

// What a report of the door says: its words on standard error, in
// TARVEL.ERR, the drop file's name and path.
const char* const kReportWords[] = {"zembrol",  "ERROR",    "error",
                                    "DOOR.SYS", "door.sys", "Tarvelin"};

// One BBS run of the door for node 2, from the README's row.
class BbsRun {
 public:
  explicit BbsRun(const Bbs& bbs) : bbs_(bbs) {}

  // Lays out the BBS and the door's folder as the README says: the door's
  // shared files, the node folders made by the README's own commands, and
  // ZEMBROL.CFG with the row's line 1.
  void LayOut(bool writeDropFile) {
    row_ = TableRow(Readme(), bbs_.row);
    ASSERT_GE(row_.size(), 7u) << "no README row " << bbs_.row;
    std::vector<std::string> line1 = CodeSpans(row_[3]);
    ASSERT_EQ(line1.size(), 1u) << row_[3];
    const std::string doorFolder = "bbs/doors/zembrol/";
    root_.Write(doorFolder + "ZEMBROL.CFG",
                fakes::DoorConfig(InRoot(line1[0], root_.Path()), "0"));
    root_.Write(doorFolder + "ZEMBROL.ANS", kFieldScreen);
    root_.Write(doorFolder + "Zembrol.IMP", "Upload something first.\r\n");
    std::string nodeFolders = CodeBlockAfter(Readme(), "### A folder per node");
    ASSERT_NE(nodeFolders.find("mkdir"), std::string::npos) << nodeFolders;
    fakes::DoorRun made = fakes::RunProgram(
        root_.Path(), {"/bin/sh", "-ec", InRoot(nodeFolders, root_.Path())});
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    std::filesystem::create_directories(root_.Path() /
                                        std::string(bbs_.home).substr(1));
    if (writeDropFile)
      root_.Write(std::string(bbs_.dropFile).substr(1),
                  fakes::DoorSysFor("COM1:", "JANE CALLER", 10, 50));
  }

  // The row's command line as the sysop typed it, and the launch the BBS
  // makes of it.
  std::string CommandLine() const {
    std::vector<std::string> spans = CodeSpans(row_[1]);
    if (bbs_.shell != Shell::kNone) return spans.empty() ? "" : spans[0];
    std::string line;
    for (const std::string& span : spans) line += span + " ";
    return line;
  }

  std::string Filled(std::string text, const std::string& port) const {
    text = Replaced(text, bbs_.nodeMark, "2");
    if (*bbs_.socketMark)
      text = Replaced(text, bbs_.socketMark, std::to_string(kSocketNumber));
    if (*bbs_.portMark) text = Replaced(text, bbs_.portMark, port);
    return InRoot(text, root_.Path());
  }

  // Starts the door as the BBS would and connects the caller.
  void Start() {
    std::string path =
        std::filesystem::path(fakes::ZembrolBinary()).parent_path().string() +
        ":/usr/bin:/bin";
    DoorLaunch launch;
    launch.environment = journal_.Environment();
    launch.environment["PATH"] = path;
    launch.environment["TERM"] = "ansi";

    int listener = -1;
    std::string port;
    int doorSide = -1;
    int callerSide = -1;
    int handed = -1;
    int ends[2];
    switch (bbs_.end) {
      case DoorEnd::kPty:
        launch.controllingTerminal = pty_.SlaveName();
        doorSide = pty_.Master();
        break;
      case DoorEnd::kCallersSocket:
      case DoorEnd::kRelaySocket:
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends),
                  0);
        launch.descriptors.emplace_back(ends[1], kSocketNumber);
        handed = ends[1];
        (bbs_.end == DoorEnd::kRelaySocket ? doorSide : callerSide) = ends[0];
        owned_.push_back(ends[0]);
        break;
      case DoorEnd::kConnectBack: {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address),
                         sizeof address),
                  0);
        ASSERT_EQ(::listen(listener, 1), 0);
        socklen_t size = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
        port = std::to_string(ntohs(address.sin_port));
        owned_.push_back(listener);
        break;
      }
    }
    if (bbs_.errors == Errors::kCallersPty) {
      launch.stderrFd = pty_.Slave();
    } else {
      log_ = ::open((root_.Path() / "bbs-log").c_str(),
                    O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
      launch.stderrFd = log_;
    }

    std::string line = CommandLine();
    if (bbs_.limit > 0) line = line.substr(0, bbs_.limit);
    switch (bbs_.shell) {
      case Shell::kNone: {
        std::vector<std::string> spans = CodeSpans(row_[1]);
        ASSERT_EQ(spans.size(), 2u) << row_[1];
        ASSERT_EQ(spans[0].rfind("cmd: ", 0), 0u) << spans[0];
        launch.program = Filled(spans[0].substr(5), port);
        for (const std::string& word : Quoted(spans[1]))
          launch.arguments.push_back(Filled(word, port));
        break;
      }
      case Shell::kBash:
        launch.program = "/bin/bash";
        launch.arguments = {"-c", Filled(line, port)};
        break;
      case Shell::kWords: {
        std::vector<std::string> words = Words(Filled(line, port));
        ASSERT_FALSE(words.empty());
        launch.program = OnPath(words[0], path);
        launch.arguments.assign(words.begin() + 1, words.end());
        break;
      }
    }

    door_ = std::make_unique<DoorProcess>(
        root_.Path() / std::string(bbs_.home).substr(1), launch);
    ASSERT_TRUE(door_->Started());
    if (handed >= 0) ::close(handed);
    if (bbs_.end != DoorEnd::kCallersSocket) {
      ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
      owned_.push_back(ends[0]);
      owned_.push_back(ends[1]);
      callerSide = ends[0];
      relay_ = std::make_unique<Relay>(bbs_, listener, doorSide, ends[1]);
    }
    caller_ = std::make_unique<Caller>(callerSide, true);
  }

  int End() {
    int code = door_->Wait(kDoorMs);
    if (relay_) relay_->Stop();
    caller_->ReadFor(50);
    return code;
  }

  ~BbsRun() {
    if (relay_) relay_->Stop();
    if (relay_ && relay_->Accepted() >= 0) ::close(relay_->Accepted());
    for (int fd : owned_) ::close(fd);
    if (log_ >= 0) ::close(log_);
  }

  const std::vector<std::string>& Row() const { return row_; }
  Caller& TheCaller() { return *caller_; }
  const ScratchFolder& Root() const { return root_; }
  fakes::JournalSocket& Journal() { return journal_; }
  std::string Node(const std::string& name) const {
    return "bbs/doors/zembrol/node2/" + name;
  }

 private:
  const Bbs& bbs_;
  ScratchFolder root_;
  fakes::JournalSocket journal_;
  std::vector<std::string> row_;
  PtyPair pty_;
  int log_ = -1;
  std::vector<int> owned_;
  std::unique_ptr<DoorProcess> door_;
  std::unique_ptr<Relay> relay_;
  std::unique_ptr<Caller> caller_;
};

// The caller's terminal answers each cursor request (its telnet client,
// set up with the BBS already, sends no negotiation of its own, as a
// client does for options in effect): first where the
// cursor stands, then, after the character-set probe of
// TARVEL_CHARSET=auto, two columns on (a CP437 terminal shows the probe's
// two bytes as two characters).
void AnswerCursorRequests(Caller& caller, bool probe) {
  ASSERT_TRUE(caller.WaitFor(kCursorRequest, kDoorMs)) << caller.Wire();
  caller.Type(kCursorReply);
  if (!probe) return;
  for (int waited = 0;
       fakes::CountOf(caller.Data(), kCursorRequest) < 2 && waited < kDoorMs;
       waited += 50)
    caller.ReadFor(50);
  ASSERT_EQ(fakes::CountOf(caller.Data(), kCursorRequest), 2u) << caller.Wire();
  caller.Type("\x1b[12;42R");
}

class TestedRecipe : public ::testing::TestWithParam<Bbs> {};

// The README's row states its command line's true length, within the BBS's
// limit.
TEST_P(TestedRecipe, CommandLineFitsTheBbsAsTheReadmeSays) {
  const Bbs& bbs = GetParam();
  BbsRun run(bbs);
  run.LayOut(true);
  std::string line = Trimmed(run.CommandLine());
  if (bbs.limit == 0) {
    EXPECT_EQ(run.Row()[2], "no limit seen");
    return;
  }
  EXPECT_LE(line.size(), bbs.limit) << line;
  EXPECT_EQ(run.Row()[2],
            std::to_string(line.size()) + " of " + std::to_string(bbs.limit));
}

TEST_P(TestedRecipe, DeniedCallerSeesTheScreenWhole) {
  const Bbs& bbs = GetParam();
  BbsRun run(bbs);
  ASSERT_NO_FATAL_FAILURE(run.LayOut(true));
  ASSERT_NO_FATAL_FAILURE(run.Start());
  Caller& caller = run.TheCaller();
  bool probe =
      run.CommandLine().find("TARVEL_CHARSET=auto") != std::string::npos;
  ASSERT_NO_FATAL_FAILURE(AnswerCursorRequests(caller, probe));
  EXPECT_TRUE(caller.WaitFor("to Continue", kDoorMs)) << caller.Wire();
  caller.Type("\r");
  EXPECT_EQ(run.End(), 0);

  // The screen reached the caller's client byte for byte: each 0xFF once,
  // the letter after it and FF FB 01 as text. No report reached it.
  EXPECT_NE(caller.Data().find(kFieldScreenShown), std::string::npos)
      << caller.Wire();
  for (const char* word : kReportWords)
    EXPECT_EQ(caller.Data().find(word), std::string::npos)
        << word << " in " << caller.Data();
  // The node's own folder holds the denial note, and nothing went wrong.
  const ScratchFolder& root = run.Root();
  EXPECT_TRUE(root.Exists(run.Node("NOWAY.TXT")));
  EXPECT_FALSE(root.Exists("bbs/doors/zembrol/node1/NOWAY.TXT"));
  EXPECT_FALSE(root.Exists("bbs/doors/zembrol/NOWAY.TXT"));
  EXPECT_FALSE(root.Exists(run.Node("TARVEL.ERR")))
      << root.Read(run.Node("TARVEL.ERR"));
  EXPECT_FALSE(root.Exists(std::string(bbs.home).substr(1) + "/TARVEL.ERR"));
  // The drop file went back where the BBS wrote it.
  std::vector<std::string> lines =
      tarvel::SplitLines(root.Read(std::string(bbs.dropFile).substr(1)));
  ASSERT_EQ(lines.size(), 52u);
  EXPECT_EQ(lines[9], "JANE CALLER");
}

// A mistake (here the BBS wrote no drop file, as Synchronet does with its
// default drop-file type) goes to the node's TARVEL.ERR and to the system
// journal, and nothing of the report reaches the caller, in every row.
TEST_P(TestedRecipe, MistakeReachesTheSysopNeverTheCaller) {
  const Bbs& bbs = GetParam();
  BbsRun run(bbs);
  ASSERT_NO_FATAL_FAILURE(run.LayOut(false));
  ASSERT_NO_FATAL_FAILURE(run.Start());
  EXPECT_EQ(run.End(), 0);
  Caller& caller = run.TheCaller();
  for (const char* word : kReportWords)
    EXPECT_EQ(caller.Data().find(word), std::string::npos)
        << word << " in " << caller.Data();
  EXPECT_NE(run.Root().Read(run.Node("TARVEL.ERR")).find("ERROR #  53"),
            std::string::npos);
  EXPECT_NE(run.Journal().Text().find("error 53"), std::string::npos)
      << run.Journal().Text();
}

INSTANTIATE_TEST_SUITE_P(Bbses, TestedRecipe, ::testing::ValuesIn(kBbses),
                         [](const auto& info) { return info.param.name; });

}  // namespace
