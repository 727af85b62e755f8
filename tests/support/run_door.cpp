// SPDX-License-Identifier: MIT
// Runs of the built door for the end-to-end tests (run_door.h).
#include "run_door.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "machine_guard.h"

namespace fakes {

// Gives the end-to-end tests scratch folders, a private journal socket, and ways to start, watch
// and talk to a door. RunDoor and RunProgram are the short path: spawn, collect both outputs,
// reap, return. DoorProcess splits this up, so a test can hold a pty or socket meanwhile and speak
// over it through Caller. Both ways build the child's environment and argument arrays with the
// same two helpers. A DoorProcess's child is reaped once, and the stored status then answers later
// questions, as its pid may by then belong to another process.
ScratchFolder::ScratchFolder() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "zembrol-e2e-XXXXXX").string();
  // mkdtemp writes the unique name over the six X's in place, so the pattern has to be a writable
  // string of our own.
  path_ = ::mkdtemp(pattern.data());
}

ScratchFolder::~ScratchFolder() {
  // A link out of the folder would let a write-back of the test reach a
  // file of the machine: every test keeps its links inside.
  for (const std::string& link : LinksLeavingFolder(path_))
    ADD_FAILURE() << "the scratch folder holds a link out of it: " << link;
  // A destructor must not throw, so a failed removal is dropped. remove_all deletes a link itself
  // and not what it points to.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

JournalSocket::JournalSocket() {
  path_ = (folder_.Path() / "log").string();
  // Non-blocking, so that Read can empty the queue and return instead of waiting for a next
  // message.
  fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path_.c_str());
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&address),
                        sizeof address) != 0)
    std::fprintf(stderr, "journal socket %s: %s\n", path_.c_str(),
                 std::strerror(errno));
  // A door run as another user may reach it.
  ::chmod(folder_.Path().c_str(), 0755);
  ::chmod(path_.c_str(), 0777);
}

// Only the descriptor is closed here; the socket's file goes with folder_, which is destroyed
// after this body.
JournalSocket::~JournalSocket() {
  if (fd_ >= 0) ::close(fd_);
}

// Each recv takes one whole datagram, which is one message, and the loop ends when none is queued.
// What is returned here will not be returned again, but a copy stays in kept_ for Messages and
// Text.
std::vector<JournalSocket::Message> JournalSocket::Read() {
  std::vector<Message> messages;
  char buffer[8192];
  for (ssize_t got; (got = ::recv(fd_, buffer, sizeof buffer, 0)) > 0;) {
    std::string bytes(buffer, static_cast<std::size_t>(got));
    if (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
    Message message;
    // "<PRI>Mmm dd hh:mm:ss ident[pid]: text"
    std::size_t close = bytes.find('>');
    // For "<13>Jan  4 08:11:17 zembrol[42]: hello", `close` is 3, the priority is the "13" before
    // it, and the rest starts at 3 + 1 + 16 = 20. There the colon is found at 11, giving the ident
    // "zembrol[42]" and the text "hello".
    if (bytes.starts_with('<') && close != std::string::npos) {
      message.priority = std::atoi(bytes.substr(1, close - 1).c_str());
      constexpr std::size_t kStamp = 16;  // "Jan  4 08:11:17 "
      // Held to the message's length because substr throws when its start lies past the end, as it
      // would for a message shorter than its stamp.
      std::string rest =
          bytes.substr(std::min(bytes.size(), close + 1 + kStamp));
      std::size_t colon = rest.find(": ");
      message.ident = rest.substr(0, colon);
      message.text = colon == std::string::npos ? "" : rest.substr(colon + 2);
    } else {
      // Without a "<PRI>" head the whole message is kept as text; the priority stays -1 and the
      // ident empty.
      message.text = bytes;
    }
    messages.push_back(message);
  }
  kept_.insert(kept_.end(), messages.begin(), messages.end());
  return messages;
}

// Takes in what is waiting first, so a later Read does not return those messages. The reference is
// to the growing list itself: another call may move its elements, so don't keep iterators across
// calls.
const std::vector<JournalSocket::Message>& JournalSocket::Messages() {
  Read();
  return kept_;
}

std::string JournalSocket::Text() {
  std::string text;
  for (const Message& message : Messages()) text += message.text + "\n";
  return text;
}

// The base class has made the folder by the time this runs. The current folder belongs to the
// whole process, so nested objects must go in the reverse order of their making.
CurrentFolder::CurrentFolder() : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(Path());
}

// Runs before the base destructor, so the process has left the folder when it is removed.
CurrentFolder::~CurrentFolder() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

void ScratchFolder::Write(const std::string& name,
                          const std::string& bytes) const {
  // `name` must be relative: joining an absolute path would replace path_ and write outside the
  // folder. Missing parent folders are made, so "PCBOARD/USERS" works in an empty folder.
  std::filesystem::path path = path_ / name;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A missing file reads as an empty string, just as an empty file does; Exists tells the two apart.
std::string ScratchFolder::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool ScratchFolder::Exists(const std::string& name) const {
  return std::filesystem::exists(path_ / name);
}

// Files of the same name are overwritten, so call this before writing a test's own variants of
// them. Other files already in the folder stay.
void ScratchFolder::CopyExample() const {
  std::filesystem::copy(SourceDir() / "example", path_,
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::overwrite_existing);
}

// A path set when the tests are built wins; the environment variable is looked at only without
// one.
std::string ZembrolBinary() {
#ifdef ZEMBROL_BINARY
  return ZEMBROL_BINARY;
#else
  const char* binary = std::getenv("ZEMBROL_BINARY");
  return binary ? binary : "build/zembrol";
#endif
}

namespace {

// The door's environment: a clean one with PATH, HOME and TERM (and the
// sanitizers' options) kept, TARVEL_CONSOLE=none unless given, and `extra`.
std::vector<std::string> EnvironmentFor(
    const std::map<std::string, std::string>& extra,
    bool consoleUnset = false) {
  std::map<std::string, std::string> variables;
  for (const char* kept :
       {"PATH", "HOME", "TERM", "ASAN_OPTIONS", "UBSAN_OPTIONS"})
    if (const char* value = std::getenv(kept)) variables[kept] = value;
  if (!consoleUnset) variables["TARVEL_CONSOLE"] = "none";
  variables["TARVEL_JOURNAL"] = "off";
  // Applied last, so a test's value replaces a kept or default one, TARVEL_CONSOLE and
  // TARVEL_JOURNAL included. The map holds each name once, so the door never sees two values for
  // it.
  for (const auto& [name, value] : extra) variables[name] = value;
  std::vector<std::string> strings;
  for (const auto& [name, value] : variables)
    strings.push_back(name + "=" + value);
  return strings;
}

// A NULL-ended array of the strings' characters, for exec.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  // The pointers lead into the strings' own buffers: the vector passed in must outlive the spawn
  // and not be changed after this call.
  std::vector<char*> pointers;
  for (std::string& entry : strings) pointers.push_back(entry.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

DoorRun RunDoor(const std::filesystem::path& folder,
                const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& environment,
                int timeoutSeconds) {
  std::vector<std::string> command{ZembrolBinary()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunProgram(folder, command, environment, timeoutSeconds);
}

DoorRun RunProgram(const std::filesystem::path& folder,
                   const std::vector<std::string>& command,
                   const std::map<std::string, std::string>& environment,
                   int timeoutSeconds) {
  std::vector<std::string> envStrings = EnvironmentFor(environment);
  std::vector<char*> envp = Pointers(envStrings);
  std::vector<std::string> words = command;
  std::vector<char*> argv = Pointers(words);

  // Close-on-exec keeps the pipe ends out of the child, except as the copies that dup2 makes at 1
  // and 2, which lose that flag. The parent closes its write ends after the spawn; while it held
  // them, the reads would never see the end.
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return {};
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return {};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid;
  DoorRun run;
  int spawned = posix_spawnp(&pid, words[0].c_str(), &actions, nullptr,
                             argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  if (spawned != 0) {
    ::close(out[0]);
    ::close(err[0]);
    return run;
  }
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  char buffer[4096];
  pollfd polled[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&run.output, &run.errors};
  // Both pipes are watched together, since a child blocked on a full error pipe would never finish
  // its output if that alone were read. The loop ends when both have closed or the time is up.
  while (polled[0].fd >= 0 || polled[1].fd >= 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) {
      ::kill(pid, SIGKILL);
      break;
    }
    // A timeout and an interrupted poll both go back to the top, where the clock decides.
    if (::poll(polled, 2, static_cast<int>(left)) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // Any event counts, not just POLLIN: a pipe whose writer has gone may report only a hang-up,
      // and the read that then returns 0 is what closes it here.
      if (polled[i].fd < 0 || polled[i].revents == 0) continue;
      ssize_t got = ::read(polled[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        into[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        ::close(polled[i].fd);
        polled[i].fd = -1;  // poll passes over it
      }
    }
  }
  for (const pollfd& end : polled)
    if (end.fd >= 0) ::close(end.fd);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal, the SIGKILL of the timeout included, gives -1, as does one that
  // could not be spawned.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // A sanitizer's report, say, stays in the test's own output.
  std::fputs(run.errors.c_str(), stderr);
  return run;
}

DoorProcess::DoorProcess(const std::filesystem::path& folder,
                         const DoorLaunch& launch) {
  std::vector<std::string> envStrings =
      EnvironmentFor(launch.environment, launch.consoleUnset);
  std::vector<char*> envp = Pointers(envStrings);
  std::string binary =
      launch.program.empty() ? ZembrolBinary() : launch.program;
  std::vector<std::string> words{binary};
  words.insert(words.end(), launch.arguments.begin(), launch.arguments.end());
  std::vector<char*> argv = Pointers(words);

  // Every descriptor handed over is first copied above the ones the door
  // gets, so that no hand-over overwrites another's source.
  constexpr int kAbove = 100;
  std::vector<std::pair<int, int>> handovers;
  if (launch.stdinFd >= 0) handovers.emplace_back(launch.stdinFd, 0);
  if (launch.stdoutFd >= 0) handovers.emplace_back(launch.stdoutFd, 1);
  if (launch.stderrFd >= 0) handovers.emplace_back(launch.stderrFd, 2);
  handovers.insert(handovers.end(), launch.descriptors.begin(),
                   launch.descriptors.end());
  std::vector<int> copies;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  short flags = 0;
  if (!launch.controllingTerminal.empty()) {
    // In a new session, the first terminal opened without O_NOCTTY
    // becomes the controlling terminal.
    flags |= POSIX_SPAWN_SETSID;
    posix_spawn_file_actions_addopen(
        &actions, 0, launch.controllingTerminal.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
  } else {
    // Standard error has no such default: with no descriptor given, the child keeps the test's
    // own.
    if (launch.stdinFd < 0)
      posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (launch.stdoutFd < 0)
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  // The mask is set even when no signal is listed; otherwise the door would inherit whatever the
  // test's thread has blocked.
  sigset_t blocked;
  sigemptyset(&blocked);
  for (int signal : launch.blockedSignals) sigaddset(&blocked, signal);
  posix_spawnattr_setsigmask(&attributes, &blocked);
  flags |= POSIX_SPAWN_SETSIGMASK;
  posix_spawnattr_setflags(&attributes, flags);
  for (const auto& [from, to] : handovers) {
    // With (3, 4) and (4, 3) to hand over, a direct dup2 of 3 onto 4 would destroy the source of
    // the second. Copied first to, say, 100 and 101, both arrive. The copies are close-on-exec, so
    // the door sees only the numbers asked for.
    int copy = ::fcntl(from, F_DUPFD_CLOEXEC, kAbove);
    copies.push_back(copy);
    posix_spawn_file_actions_adddup2(&actions, copy, to);
  }
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid;
  if (posix_spawn(&pid, binary.c_str(), &actions, &attributes, argv.data(),
                  envp.data()) == 0)
    pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  for (int copy : copies) ::close(copy);
}

DoorProcess::~DoorProcess() {
  if (pid_ > 0 && !ended_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

// Not a mere look: the call that finds the process ended also reaps it, and wait4 gives status and
// CPU time only that once, so both are stored here.
bool DoorProcess::Running() {
  if (pid_ <= 0 || ended_) return false;
  int status = 0;
  rusage usage{};
  if (::wait4(pid_, &status, WNOHANG, &usage) == pid_) {
    ended_ = true;
    status_ = status;
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    cpuSeconds_ = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return false;
  }
  return true;
}

void DoorProcess::Signal(int signal) {
  // Asking Running first keeps the signal from a pid that has already been reaped and may have
  // been reused.
  if (Running()) ::kill(pid_, signal);
}

bool DoorProcess::EndsWithin(int timeoutMs) {
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Running()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    ::usleep(10000);
  }
  return true;
}

// Looks every 10 ms. Once the end has been seen, further calls return the stored result at once.
int DoorProcess::Wait(int timeoutMs) {
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Running()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      ended_ = true;
      return -1;
    }
    ::usleep(10000);
  }
  if (pid_ <= 0) return -1;
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

int DoorProcess::WaitPromptly(int timeoutMs) {
  if (pid_ <= 0) return -1;
  // A pidfd becomes readable when the process ends.
  int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (pidFd < 0) return Wait(timeoutMs);
  pollfd polled{pidFd, POLLIN, 0};
  int ready = 0;
  do {
    ready = ::poll(&polled, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  ::close(pidFd);
  // When the pidfd reported the end, Wait only has to collect the status. After a timeout, the 0
  // makes it look once and then kill the process.
  return Wait(ready > 0 ? 1000 : 0);
}

PtyPair::PtyPair() {
  char name[256];
  if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
  slaveName_ = name;
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
}

PtyPair::~PtyPair() {
  CloseMaster();
  if (slave_ >= 0) ::close(slave_);
}

termios PtyPair::SlaveSettings() const {
  termios settings{};
  ::tcgetattr(slave_, &settings);
  return settings;
}

// Setting -1 lets the destructor call this again without closing a number that may since have been
// reused.
void PtyPair::CloseMaster() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

std::string TelnetData(std::string_view wire, std::string* commands) {
  constexpr unsigned char kIac = 255, kSb = 250, kSe = 240, kWill = 251,
                          kDont = 254;
  std::string data;
  auto byte = [&](std::size_t i) {
    return static_cast<unsigned char>(wire[i]);
  };
  for (std::size_t i = 0; i < wire.size(); ++i) {
    if (byte(i) != kIac) {
      data += wire[i];
      continue;
    }
    if (i + 1 >= wire.size()) break;
    unsigned char command = byte(i + 1);
    // This default fits the two-byte commands; the branches below move it for longer ones. For FF
    // FB 01 41, WILL moves it to index 2, those three bytes go to `commands`, and reading resumes
    // at 41, an "A" of data.
    std::size_t end = i + 1;  // the sequence's last byte
    if (command == kIac) {
      data += wire[i + 1];
      ++i;
      continue;
    }
    if (command >= kWill && command <= kDont) {
      end = i + 2;
      if (end >= wire.size()) break;
    } else if (command == kSb) {
      std::size_t j = i + 2;
      while (j + 1 < wire.size() && !(byte(j) == kIac && byte(j + 1) == kSe)) {
        // An IAC inside is skipped with the byte after it, so in FF FF F0 the doubled IAC is data
        // and its second half is not taken with F0 as the end.
        j += byte(j) == kIac ? 2 : 1;
      }
      if (j + 1 >= wire.size()) break;
      end = j + 1;
    }
    if (commands != nullptr) commands->append(wire.substr(i, end - i + 1));
    i = end;
  }
  return data;
}

bool Caller::ReadOnce(int ms) {
  if (ended_) return false;
  pollfd polled{fd_, POLLIN, 0};
  if (::poll(&polled, 1, ms) <= 0) return false;
  char buffer[65536];
  ssize_t got = ::read(fd_, buffer, sizeof buffer);
  if (got <= 0) {
    // An interrupted read is no end. Other errors are, such as the EIO Linux gives on a pty master
    // once its slave side is closed.
    if (got == 0 || errno != EINTR) ended_ = true;
    return false;
  }
  wire_.append(buffer, static_cast<std::size_t>(got));
  return true;
}

bool Caller::WaitFor(std::string_view want, int timeoutMs) {
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Searches everything received since the start, before looking at the clock: text that came
    // earlier matches at once, even with a timeout of 0.
    if (Data().find(want) != std::string::npos) return true;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0 || ended_) return false;
    ReadOnce(static_cast<int>(left));
  }
}

void Caller::ReadFor(int ms) {
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0 || ended_) return;
    ReadOnce(static_cast<int>(left));
  }
}

void Caller::ReadWaiting() {
  while (ReadOnce(0)) {
  }
}

void Caller::Type(std::string_view bytes) {
  std::string wire;
  for (char c : bytes) {
    wire += c;
    if (!telnet_) continue;
    if (c == '\xff') wire += c;
    // On a telnet link "Y\r" goes out as three bytes: 59 0D 00.
    if (c == '\r') wire += '\0';
  }
  SendRaw(wire);
}

void Caller::SendRaw(std::string_view bytes) {
  while (!bytes.empty()) {
    // A socket whose door has gone must not end the test with SIGPIPE.
    ssize_t put = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // send works on sockets only; on a pty master it fails with ENOTSOCK and write takes over.
    if (put < 0 && errno == ENOTSOCK)
      put = ::write(fd_, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      // The rest is dropped without a report, so a test notices a lost line by what it reads, not
      // here.
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

ino_t InodeOf(const std::filesystem::path& path) {
  struct stat info {};
  // stat follows links, so a link answers with its target's inode.
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_ino;
}

bool SameTerminalSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

// Decoded afresh from the raw bytes each time, so a telnet sequence split between two reads is
// left out at first and understood once its rest has arrived.
std::string Caller::Data() const { return telnet_ ? TelnetData(wire_) : wire_; }

}  // namespace fakes
