// SPDX-License-Identifier: MIT
// The host's serial component: the link named by the environment, opened as
// its form asks.
#include "serial/host_serial.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "charset/cp437.h"
#include "serial/tcp_connect.h"

namespace serial {
namespace {

// What TARVEL_CHARSET asks for: "utf8" (or "UTF-8"), "auto", and CP437 for
// anything else or nothing.
enum class CharsetChoice { kCp437, kUtf8, kAuto };

CharsetChoice ChosenCharset(const Environment& environment) {
  std::optional<std::string> charset = environment("TARVEL_CHARSET");
  if (!charset) return CharsetChoice::kCp437;
  std::string lower;
  for (char c : *charset)
    if (c != '-') lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (lower == "utf8") return CharsetChoice::kUtf8;
  if (lower == "auto") return CharsetChoice::kAuto;
  return CharsetChoice::kCp437;
}

bool IsNullDevice(const struct stat& info) {
  struct stat null;
  return S_ISCHR(info.st_mode) && ::stat("/dev/null", &null) == 0 &&
         info.st_rdev == null.st_rdev;
}

// A descriptor that can carry a call in the given direction: open, with the
// right access, and a terminal, pipe, socket or device other than
// /dev/null (a regular file or a directory is no caller).
bool Usable(int fd, bool forReading, std::string& problem) {
  int flags = ::fcntl(fd, F_GETFL);
  struct stat info;
  if (flags < 0 || ::fstat(fd, &info) != 0) {
    problem = "descriptor " + std::to_string(fd) + " is not open";
    return false;
  }
  int access = flags & O_ACCMODE;
  bool allowed =
      access == O_RDWR || access == (forReading ? O_RDONLY : O_WRONLY);
  if (!allowed) {
    problem = "descriptor " + std::to_string(fd) + " is not open for " +
              (forReading ? "reading" : "writing");
    return false;
  }
  if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode) || IsNullDevice(info)) {
    problem = "descriptor " + std::to_string(fd) + " is not a connection";
    return false;
  }
  return true;
}

std::unique_ptr<Line> TakeDescriptors(int input, int output,
                                      const ModemLinesFor& modemLines,
                                      std::string& problem) {
  if (!Usable(input, true, problem) || !Usable(output, false, problem))
    return nullptr;
  return Line::Make(input, output, false, modemLines);
}

std::unique_ptr<Line> OpenDevice(const std::string& path,
                                 const SystemConsolePaths& console,
                                 const ModemLinesFor& modemLines,
                                 std::string& problem) {
  // Not even opened: an open raises a modem line's DTR, and the console
  // may report carrier with nobody there.
  if (IsSystemConsole(path, console)) {
    problem = SystemConsoleProblem(path);
    return nullptr;
  }
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    problem = path + ": " + std::strerror(errno);
    return nullptr;
  }
  if (!Usable(fd, true, problem)) {
    ::close(fd);
    problem = path + ": not a connection";
    return nullptr;
  }
  return Line::Make(fd, fd, true, modemLines);
}

std::unique_ptr<Line> OpenLine(const std::string& text, const LinkName& name,
                               const SystemConsolePaths& console,
                               const ModemLinesFor& modemLines,
                               std::string& problem) {
  switch (name.kind) {
    case LinkName::Kind::kStdio:
      return TakeDescriptors(STDIN_FILENO, STDOUT_FILENO, modemLines, problem);
    case LinkName::Kind::kDescriptor:
      return TakeDescriptors(name.descriptor, name.descriptor, modemLines,
                             problem);
    case LinkName::Kind::kTcp: {
      int fd = ConnectTcp(name.host, name.port, problem);
      if (fd < 0) {
        problem = text + ": " + problem;
        return nullptr;
      }
      return Line::Make(fd, fd, true);
    }
    case LinkName::Kind::kDevice:
      return OpenDevice(name.device, console, modemLines, problem);
  }
  return nullptr;
}

// The telnet codec a link gets, if any: ":telnet" speaks telnet from the
// start; a socket by default only once its peer does (it may be a relay
// that did the telnet already, or the caller's own connection, set up by
// the BBS); ":raw" and every other link never.
std::unique_ptr<TelnetCodec> TelnetFor(const LinkName& name, const Line& line) {
  switch (name.telnet) {
    case LinkName::Telnet::kOn:
      return std::make_unique<TelnetCodec>(TelnetCodec::Start::kSpoken);
    case LinkName::Telnet::kOff:
      return nullptr;
    case LinkName::Telnet::kWhenSocket:
      if (!line.IsSocket()) return nullptr;
      return std::make_unique<TelnetCodec>(TelnetCodec::Start::kHeard);
  }
  return nullptr;
}

}  // namespace

HostSerialPort::HostSerialPort(Environment environment,
                               SystemConsolePaths console,
                               ModemLinesFor modemLines)
    : environment_(std::move(environment)),
      console_(std::move(console)),
      modemLines_(std::move(modemLines)) {}

HostSerialPort::~HostSerialPort() {
  Close();
  Release();
}

void HostSerialPort::Acquire(const std::string& name) {
  Release();
  problem_.clear();
  name_ = name;
  std::optional<LinkName> parsed = ParseLinkName(name);
  if (!parsed) {
    problem_ = "\"" + name + "\" names no connection";
    return;
  }
  line_ = OpenLine(name, *parsed, console_, modemLines_, problem_);
  if (line_) {
    try {
      telnet_ = TelnetFor(*parsed, *line_);
    } catch (const std::runtime_error& error) {
      // Without the codec the link cannot be spoken: it is not taken.
      problem_ = error.what();
      line_.reset();
      return;
    }
  }
  if (telnet_) telnet_->Begin(replies_);
}

void HostSerialPort::Release() {
  line_.reset();
  telnet_.reset();
  name_.clear();
  replies_.clear();
  received_.clear();
  readPosition_ = 0;
  // What was learnt belongs to the caller who was on this connection.
  learntUtf8_ = false;
  heldTooLong_ = false;
}

void HostSerialPort::Open(int port, int& status, int handshake, int fossil) {
  if (!signals_) signals_.emplace();
  Close();
  std::string name = LinkNameFor(environment_, port, fossil);
  // A connection that has hung up is not taken again.
  if (!line_ || name != name_ || line_->HungUp()) Acquire(name);
  CharsetChoice charset = ChosenCharset(environment_);
  learns_ = charset == CharsetChoice::kAuto;
  utf8_ = charset == CharsetChoice::kUtf8 || (learns_ && learntUtf8_);
  drained_ = false;
  passLook_ = false;
  if (line_) {
    line_->Attach(handshake);
    FlushReplies();
  }
  open_ = true;
  if (fossil == 1) status = line_ ? kFossilSignature : 0;
}

void HostSerialPort::Close() {
  if (!open_) return;
  if (line_) {
    FlushReplies();
    line_->Detach();
  }
  open_ = false;
}

void HostSerialPort::CloseForRefresh() {
  if (!open_) return;
  FlushReplies();
  // The line stays attached: Open finds it so and changes nothing.
  open_ = false;
}

bool HostSerialPort::Lost() {
  return !line_ || line_->HungUp() || HangupSignals::Raised() ||
         !line_->CarrierDetect();
}

void HostSerialPort::FlushReplies() {
  if (replies_.empty() || !line_) return;
  replies_.erase(0, line_->WriteSome(replies_));
  // A peer that floods negotiations and never reads the answers loses the
  // answers that do not fit.
  if (replies_.size() > kInputLimit) replies_.resize(kInputLimit);
}

void HostSerialPort::Fill(bool trustEmpty) {
  if (!open_ || !line_) return;
  FlushReplies();
  if (drained_ && trustEmpty) return;
  // The door reads again once it has taken half of what it holds: the
  // rest waits in the system's buffer, which holds the caller back.
  if (Held() >= kInputLimit / 2) return;
  received_.erase(0, readPosition_);
  readPosition_ = 0;
  std::string raw;
  // The telnet decoder gives at most the bytes it is given.
  line_->ReadAvailable(raw, kInputLimit - received_.size());
  drained_ = line_->Emptied();
  // More is queued behind what was read: a flood. A caller gone behind it
  // is gone now.
  if (!drained_) line_->GoneBehindInput();
  if (raw.empty()) return;
  if (telnet_) {
    telnet_->Receive(raw, received_, replies_);
    FlushReplies();
  } else {
    received_ += raw;
  }
}

void HostSerialPort::Send(std::string_view bytes) {
  passLook_ = false;
  if (!open_) return;
  if (Lost()) {
    event_ = true;
    return;
  }
  std::string converted;
  if (utf8_) {
    converted = charset::Cp437ToUtf8(bytes);
    bytes = converted;
  }
  std::string wire;
  if (telnet_) {
    // Answers still owed to the peer go first.
    wire.swap(replies_);
    telnet_->Encode(bytes, wire);
    bytes = wire;
  }
  if (heldTooLong_) {
    // The caller held the line past the door's limit: what goes, goes.
    line_->WriteSome(bytes);
    return;
  }
  std::int64_t holdMs = -1;
  if (holdUntilMs_ >= 0)
    holdMs = std::max<std::int64_t>(holdUntilMs_ - MonotonicMs(), 0);
  if (!line_->WriteAll(bytes, holdMs)) event_ = true;
  if (line_->GaveUp()) heldTooLong_ = true;
  // Time went by while the line was full: the caller may have typed.
  if (line_->WaitedForRoom()) drained_ = false;
}

int HostSerialPort::ByteWaiting() {
  bool samePass = passLook_;
  passLook_ = false;
  if (!open_) return 0;
  Fill(samePass);
  if (Lost()) {
    event_ = true;
    return 0;
  }
  return readPosition_ < received_.size() ? 1 : 0;
}

int HostSerialPort::ReadByte() {
  passLook_ = true;
  if (!open_) return 0;
  if (readPosition_ == received_.size()) Fill(true);
  if (readPosition_ == received_.size()) return 0;
  return static_cast<unsigned char>(received_[readPosition_++]);
}

int HostSerialPort::CarrierLost() {
  passLook_ = true;
  Fill(true);
  return Lost() ? 1 : 0;
}

void HostSerialPort::PurgeInput() {
  passLook_ = false;
  // What has arrived is read and dropped, a bounded amount of it: under a
  // flood the purge ends with the caller's next bytes still queued.
  for (std::size_t dropped = 0; dropped < kPurgeLimit; dropped += kInputLimit) {
    received_.clear();
    readPosition_ = 0;
    Fill(false);
    if (drained_ || !line_ || line_->HungUp()) break;
  }
  received_.clear();
  readPosition_ = 0;
}

void HostSerialPort::SetDtr(int flag) {
  passLook_ = false;
  if (line_) line_->SetDtr(flag);
}

void HostSerialPort::LimitHold(std::int64_t ms) {
  holdUntilMs_ = ms < 0 ? -1 : MonotonicMs() + ms;
}

void HostSerialPort::UseCharset(Charset charset) {
  learntUtf8_ = charset == Charset::kUtf8;
  if (learns_) utf8_ = learntUtf8_;
}

bool HostSerialPort::CarrierEventRaised() {
  // A hang-up signal counts from the moment the door set up its handling,
  // also before the port is first opened (and in a run that never opens it).
  return event_ || HangupSignals::Raised();
}

void HostSerialPort::BeforeWait() {
  drained_ = false;
  passLook_ = false;
  if (open_) FlushReplies();
}

HostHandle HostSerialPort::ReadHandle() const {
  if (!open_ || !line_ || line_->HungUp()) return {};
  return HostHandle::OfDescriptor(line_->InputFd());
}

}  // namespace serial
