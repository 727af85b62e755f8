// SPDX-License-Identifier: MIT
// The PC a self-check runs the door on: the host's files, environment and
// time, but nothing the door does leaves a trace. Every write (a drop file
// written back, a line for TARVEL.ERR, a deletion) is captured instead of
// made, waits take no time, no outside program is started, and the link is
// only named, never opened: the door learns what it would learn and the
// check tells what it would have done.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dosio/clock.h"
#include "dosio/console.h"
#include "dosio/disk.h"
#include "dosio/dos.h"
#include "dosio/journal.h"
#include "serial/serial.h"

namespace check {

// The host's clock, with waits that return at once: the time a wait would
// have taken is added to the steady scale, so the door's delays end as
// they would, without the sysop waiting for them.
class SkippingClock : public dosio::Clock {
 public:
  explicit SkippingClock(dosio::Clock& host) : host_(host) {}
  dosio::ClockReading Now() override { return host_.Now(); }
  std::int64_t SteadyMs() override { return host_.SteadyMs() + skippedMs_; }
  bool Wait(int ms, std::span<const serial::HostHandle> ready) override;

 private:
  dosio::Clock& host_;
  std::int64_t skippedMs_ = 0;
};

// DOS of the host for its environment and version; programs are looked
// up on PATH but never started (the check notes them), and no shell runs.
class DryRunDos : public dosio::Dos {
 public:
  explicit DryRunDos(dosio::Dos& host) : host_(host) {}

  std::optional<std::string> GetEnv(const std::string& name) override {
    return host_.GetEnv(name);
  }
  void GetVersion(int& major, int& minor) override {
    host_.GetVersion(major, minor);
  }
  std::optional<std::string> FindProgram(const std::string& name) override {
    return host_.FindProgram(name);
  }
  int RunProgram(const std::vector<std::string>& words) override;
  void RunShell(serial::HostHandle) override {}
  // The check tells the door's notices itself, on standard output.
  void WriteStandardError(const std::string&) override {}

  // The programs the door would have started, word by word.
  const std::vector<std::vector<std::string>>& Programs() const {
    return programs_;
  }

 private:
  dosio::Dos& host_;
  std::vector<std::vector<std::string>> programs_;
};

// The host's disk, read only: reads and tests go to the host, every write,
// append and removal is captured and answered as done.
class DryRunDisk : public dosio::Disk {
 public:
  struct Write {
    enum class Kind { kReplace, kAppend, kInPlace, kRemove };
    Kind kind;
    std::string path;  // as the door named it
    std::string bytes;
  };

  explicit DryRunDisk(dosio::Disk& host) : host_(host) {}

  // Every path the door reads, tests or resolves passes through
  // `redirection` first (a kept copy read for the file the door names);
  // what it would write keeps the name the door gave.
  using Redirection = std::function<std::string(const std::string& dosPath)>;
  void Redirect(Redirection redirection) {
    redirection_ = std::move(redirection);
  }

  std::string ResolvePath(const std::string& dosPath) override {
    return host_.ResolvePath(Mapped(dosPath));
  }
  std::string FullPath(const std::string& dosPath) override {
    return host_.FullPath(Mapped(dosPath));
  }
  bool Exists(const std::string& dosPath) override {
    return host_.Exists(Mapped(dosPath));
  }
  bool CanOpen(const std::string& dosPath) override {
    return host_.CanOpen(Mapped(dosPath));
  }
  int ReadFile(const std::string& dosPath, std::string& bytes) override;
  int OpenReader(const std::string& dosPath,
                 std::unique_ptr<dosio::FileReader>& reader) override;
  int ReadAt(const std::string& dosPath, std::int64_t offset,
             std::size_t length, std::string& bytes) override;
  int FileSize(const std::string& dosPath, std::int64_t& size) override {
    return host_.FileSize(Mapped(dosPath), size);
  }
  int Stamp(const std::string& dosPath, dosio::FileStamp& stamp) override {
    return host_.Stamp(Mapped(dosPath), stamp);
  }
  int WriteFileAtomic(const std::string& dosPath,
                      const std::string& bytes) override;
  int AppendFile(const std::string& dosPath, const std::string& bytes) override;
  int WriteAt(const std::string& dosPath, std::int64_t offset,
              const std::string& bytes) override;
  int Remove(const std::string& dosPath) override;

  // The host path of a DOS path as the door names it, without the
  // redirection: where the door would write.
  std::string WrittenPath(const std::string& dosPath) const {
    return host_.ResolvePath(dosPath);
  }
  // The host paths of the files the door read, in the order first read.
  const std::vector<std::string>& FilesRead() const { return filesRead_; }
  // What the door would have written, in order.
  const std::vector<Write>& Writes() const { return writes_; }

 private:
  void NoteRead(const std::string& dosPath);
  std::string Mapped(const std::string& dosPath) const {
    return redirection_ ? redirection_(dosPath) : dosPath;
  }

  dosio::Disk& host_;
  Redirection redirection_;
  std::vector<std::string> filesRead_;
  std::vector<Write> writes_;
};

// The host's journal, named but never written: the lines the door would
// have sent are kept for the check to tell.
class DryRunJournal : public dosio::Journal {
 public:
  explicit DryRunJournal(std::string where) : where_(std::move(where)) {}
  std::string Where() const override { return where_; }
  const std::vector<std::string>& Lines() const { return lines_; }

 protected:
  void Send(Level, const std::string& text) override { lines_.push_back(text); }

 private:
  std::string where_;
  std::vector<std::string> lines_;
};

// A sysop's terminal that is never opened: the screen is kept in memory,
// no key comes, and the choice start-up asks for once the drop file is
// read is noted.
class UnopenedConsole : public dosio::NullConsole {
 public:
  struct Choice {
    bool localRun;
    std::string link;
  };
  void ChooseTerminal(bool localRun, const std::string& link) override {
    chosen_ = Choice{localRun, link};
  }
  const std::optional<Choice>& Chosen() const { return chosen_; }

 private:
  std::optional<Choice> chosen_;
};

// A link that is never opened: Open notes the port and the FOSSIL flag it
// was asked for (and answers as a FOSSIL driver that is there), nothing is
// sent and nothing arrives, and the carrier never drops.
class UnopenedLink : public serial::SerialPort {
 public:
  struct Request {
    int port;
    int fossil;
  };

  void Open(int port, int& status, int handshake, int fossil) override;
  void Close() override {}
  void Send(std::string_view bytes) override { sentBytes_ += bytes.size(); }
  int ByteWaiting() override { return 0; }
  int ReadByte() override { return 0; }
  int CarrierLost() override { return 0; }
  void PurgeInput() override {}
  void SetDtr(int) override {}
  bool CarrierEventRaised() override { return false; }
  void ClearCarrierEvent() override {}
  bool LearnsCharset() const override { return false; }
  void UseCharset(serial::Charset) override {}

  // The last Open's port and FOSSIL flag, if the door asked for its link.
  const std::optional<Request>& Requested() const { return requested_; }
  // How many bytes the door would have sent to the caller.
  std::size_t SentBytes() const { return sentBytes_; }

 private:
  std::optional<Request> requested_;
  std::size_t sentBytes_ = 0;
};

}  // namespace check
