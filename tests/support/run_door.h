// SPDX-License-Identifier: MIT
// Runs the built zembrol as a BBS would, for end-to-end tests: in a scratch
// folder, with a chosen environment, its exit code and output collected.
// For tests that talk to the door while it runs: a door started in the
// background with the descriptors a BBS hands over, a pty pair, and the
// caller's side of the link (a terminal, or a telnet client on a socket).
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "door_files.h"

namespace fakes {

struct DoorRun {
  int exitCode = -1;
  std::string output;  // what the door wrote on standard output
  std::string errors;  // and on standard error (also passed on to the test's)
};

// A scratch folder that is removed with the object.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // Copies every file of example/ into the folder.
  void CopyExample() const;

 private:
  std::filesystem::path path_;
};

// A scratch folder that is the current directory while it lives, for tests
// of the host's own services on relative paths.
class CurrentFolder : public ScratchFolder {
 public:
  CurrentFolder();
  ~CurrentFolder();

 private:
  std::filesystem::path previous_;
};

// A syslog socket of the test's own, in a scratch folder it made: a door
// started with Environment() sends its journal here instead of to the
// machine's /dev/log. Anyone may send to it (a door run as another user).
class JournalSocket {
 public:
  struct Message {
    int priority = -1;  // facility * 8 + severity (user error 11, notice 13)
    std::string ident;  // "zembrol[1234]"
    std::string text;   // after "ident: "
  };
  JournalSocket();
  ~JournalSocket();
  JournalSocket(const JournalSocket&) = delete;
  JournalSocket& operator=(const JournalSocket&) = delete;
  std::map<std::string, std::string> Environment() const {
    return {{"TARVEL_JOURNAL", path_}};
  }
  const std::string& Path() const { return path_; }
  // The messages that have arrived since the last call, in order.
  std::vector<Message> Read();
  // Every message so far, as read and kept.
  const std::vector<Message>& Messages();
  // Their texts, "\n" after each.
  std::string Text();

 private:
  ScratchFolder folder_;
  std::string path_;
  int fd_ = -1;
  std::vector<Message> kept_;
};

// Runs the door with these arguments in `folder`; standard input is
// /dev/null and standard output is collected. `environment` is added to a
// clean environment (PATH, HOME and TERM kept) and TARVEL_CONSOLE=none and
// TARVEL_JOURNAL=off are set unless given (a test's door never writes the
// machine's journal unless the test asks for it). Gives up after
// `timeoutSeconds`.
DoorRun RunDoor(const std::filesystem::path& folder,
                const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& environment = {},
                int timeoutSeconds = 30);

// Runs another program the same way: `command` is its path (or a name found
// on PATH) and its arguments.
DoorRun RunProgram(const std::filesystem::path& folder,
                   const std::vector<std::string>& command,
                   const std::map<std::string, std::string>& environment = {},
                   int timeoutSeconds = 30);

// How a door is started in the background.
struct DoorLaunch {
  // The program the BBS starts: empty for the built door itself; otherwise
  // a command that starts the door (/usr/bin/env, a wrapper script), with
  // `arguments` as its own arguments. The benchmarks start /bin/true and
  // cat the same way, to set beside the door.
  std::string program;
  std::vector<std::string> arguments;
  // Added to the same clean environment as RunDoor's (TARVEL_CONSOLE=none
  // unless given).
  std::map<std::string, std::string> environment;
  int stdinFd = -1;   // -1: /dev/null
  int stdoutFd = -1;  // -1: /dev/null
  int stderrFd = -1;  // -1: the test's own standard error
  // Descriptors the door inherits: (the test's descriptor, its number in
  // the door), as a BBS leaves a socket open for fd:<k>.
  std::vector<std::pair<int, int>> descriptors;
  // A terminal's name: the door runs in a session of its own with this
  // terminal as its controlling terminal and as standard input and output,
  // as a BBS that runs its doors on a pty starts them.
  std::string controllingTerminal;
  // TARVEL_CONSOLE is left unset: the door chooses the sysop's terminal.
  bool consoleUnset = false;
  // Signals blocked when the door starts (a BBS may start it so).
  std::vector<int> blockedSignals;
};

// A door running in the background; killed if it still runs when the
// object goes.
class DoorProcess {
 public:
  DoorProcess(const std::filesystem::path& folder, const DoorLaunch& launch);
  ~DoorProcess();
  DoorProcess(const DoorProcess&) = delete;
  DoorProcess& operator=(const DoorProcess&) = delete;
  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  bool Running();
  void Signal(int signal);
  // Waits up to `timeoutMs` for the end and answers whether it came; a door
  // that still runs is left running (as a BBS that waits before its next
  // signal).
  bool EndsWithin(int timeoutMs);
  // Waits for the end: the exit code, or -1 when the door was ended by a
  // signal or had to be killed after `timeoutMs`.
  int Wait(int timeoutMs);
  // As Wait, but wakes the moment the process ends rather than at the next
  // look, for benchmarks that time a whole run.
  int WaitPromptly(int timeoutMs);
  // Whether the door was ended by a signal; valid once it ended.
  bool Killed() const { return ended_ && WIFSIGNALED(status_); }
  // The CPU time (user and system) the ended process used, in seconds, as
  // wait4 gave it; 0 while it runs.
  double CpuSeconds() const { return cpuSeconds_; }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  bool ended_ = false;
  double cpuSeconds_ = 0;
};

// A pseudo-terminal pair: the test holds the master (the far side of the
// line); the slave is the terminal handed to the door, by descriptor or by
// name. Both are close-on-exec in the test.
class PtyPair {
 public:
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;
  int Master() const { return master_; }
  int Slave() const { return slave_; }
  const std::string& SlaveName() const { return slaveName_; }
  termios SlaveSettings() const;
  // The far side hangs up.
  void CloseMaster();

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slaveName_;
};

// The data a telnet server sent, as a client shows it: IAC IAC as one
// 0xFF; commands, negotiations and subnegotiations left out (appended to
// `commands` when given). A sequence cut off at the end is left out too.
std::string TelnetData(std::string_view wire, std::string* commands = nullptr);

// What the door sends to ask the caller's terminal where its cursor is
// (the ANSI detection); the caller waits for it and answers.
inline const std::string kCursorRequest = "\x1b[6n";

// The caller's side of the link: reads what the door sends, and types. On a
// telnet link it speaks as a telnet client would: an Enter is CR NUL and
// 0xFF is doubled.
class Caller {
 public:
  Caller(int fd, bool telnet) : fd_(fd), telnet_(telnet) {}
  // Reads until `want` is among the received data, the line ends, or
  // `timeoutMs` passes; answers whether it came.
  bool WaitFor(std::string_view want, int timeoutMs);
  // Reads what arrives within `ms` (less when the line ends).
  void ReadFor(int ms);
  // Reads what has arrived, without waiting.
  void ReadWaiting();
  void Type(std::string_view bytes);
  // Sends bytes as they stand (a telnet client's negotiation, say).
  void SendRaw(std::string_view bytes);
  // Everything received, as it came over the line.
  const std::string& Wire() const { return wire_; }
  // Everything received, telnet removed on a telnet link.
  std::string Data() const;
  // True once the door's side has ended the connection.
  bool Ended() const { return ended_; }

 private:
  bool ReadOnce(int ms);
  int fd_;
  bool telnet_;
  bool ended_ = false;
  std::string wire_;
};

// The file's inode number (0 when it does not exist): a write-back by
// rename gives the drop file a new one.
ino_t InodeOf(const std::filesystem::path& path);

// Whether two terminal settings are the same (flags and control characters).
bool SameTerminalSettings(const termios& a, const termios& b);

std::string ZembrolBinary();

}  // namespace fakes
