// SPDX-License-Identifier: MIT
// Fakes of the emulated PC and of the serial port, for tests that run the
// door's procedures in-process: a virtual clock that moves only when the
// door waits, a scripted sysop keyboard, DOS services with a controlled
// environment, a disk in memory that can be told to refuse writes, and a
// scripted caller that records every byte the door sent.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dosio/clock.h"
#include "dosio/console.h"
#include "dosio/dos.h"
#include "dosio/journal.h"
#include "memory_disk.h"
#include "serial/serial.h"

namespace fakes {

class FakeClock : public dosio::Clock {
 public:
  // Starts at the given local date and time.
  explicit FakeClock(dosio::ClockReading start = {1993, 12, 24, 10, 0, 0, 0});
  dosio::ClockReading Now() override;
  std::int64_t SteadyMs() override { return nowMs_; }
  bool Wait(int ms, std::span<const serial::HostHandle> ready) override;

  // Time passes: the steady clock and the time of day move together.
  void Advance(std::int64_t ms);
  // Time passes (or goes back) to hh:mm:ss of the present day of the time
  // of day; both clocks move by the same amount.
  void Set(int hour, int minute, int second);
  // The time of day alone is stepped by `ms` (back when negative), as an
  // NTP correction or a change of daylight saving time steps it; the
  // steady clock runs on as it did. At `atMs` of the steady clock when
  // given, else now.
  void StepTimeOfDay(std::int64_t ms, std::optional<std::int64_t> atMs = {});
  // Something that will happen at a virtual time: a wait ends there early.
  void AddWakeSource(std::function<std::optional<std::int64_t>()> next);
  std::int64_t WaitedMs() const { return waitedMs_; }

 private:
  // Moves the steady clock to `ms`, taking the steps due by then.
  void MoveTo(std::int64_t ms);

  std::int64_t originDays_;  // days since 1970-01-01 of the start date
  // The steady clock: milliseconds since the start date's midnight.
  std::int64_t nowMs_;
  // What the time of day stands ahead of the steady clock (behind when
  // negative), the steps taken so far added up.
  std::int64_t stepMs_ = 0;
  std::int64_t waitedMs_ = 0;
  // Steps of the time of day still to come: steady moment, amount.
  std::vector<std::pair<std::int64_t, std::int64_t>> steps_;
  std::vector<std::function<std::optional<std::int64_t>()>> wakeSources_;
};

// The sysop's keyboard: keys become available at virtual times.
class FakeConsole : public dosio::LocalConsole {
 public:
  explicit FakeConsole(FakeClock& clock);
  std::string ReadKey() override;
  bool KeyWaiting() override;
  void Present(const dosio::VideoMemory&) override { ++presents; }
  bool Interactive() const override { return interactive; }
  serial::HostHandle TerminalHandle() const override { return terminal; }
  void Suspend() override { ++suspends; }
  void Resume() override { ++resumes; }

  // Queues a key (one character or NUL plus scan code) at `atMs` of the
  // virtual clock (now when omitted).
  void Key(const std::string& key, std::optional<std::int64_t> atMs = {});
  void Type(const std::string& text, std::optional<std::int64_t> atMs = {});

  bool interactive = false;
  serial::HostHandle terminal;  // the sysop's terminal, none by default
  int presents = 0;
  int suspends = 0;
  int resumes = 0;

 private:
  FakeClock& clock_;
  std::deque<std::pair<std::int64_t, std::string>> keys_;
};

// DOS with a private environment, a settable version and recorded outside
// programs.
class FakeDos : public dosio::Dos {
 public:
  std::optional<std::string> GetEnv(const std::string& name) override;
  void GetVersion(int& major, int& minor) override;
  // A program is found in `programFolder` unless it is missing.
  std::optional<std::string> FindProgram(const std::string& name) override;
  int RunProgram(const std::vector<std::string>& words) override;
  void RunShell(serial::HostHandle terminal) override;
  void WriteStandardError(const std::string& text) override {
    standardError += text;
  }

  std::map<std::string, std::string> environment;
  int major = 5;
  int minor = 0;
  // Programs run, word by word; a program whose first word is in
  // `missingPrograms` cannot be started.
  std::vector<std::vector<std::string>> programs;
  std::vector<std::string> missingPrograms;
  std::string programFolder = "/fake/bin";
  int shells = 0;
  serial::HostHandle shellTerminal;  // the terminal the last shell was given
  std::function<void()> onShell;
  // What the door wrote to its standard error.
  std::string standardError;
};

// The journal in memory: each line as the journal took it, with its level.
class FakeJournal : public dosio::Journal {
 public:
  struct Line {
    Level level;
    std::string text;
  };
  std::string Where() const override { return "the test's journal"; }
  // The lines' texts, one a line ("\n" after each), and those of a level.
  std::string Text() const;
  std::string Errors() const;
  std::string Notices() const;
  std::vector<Line> lines;

 protected:
  void Send(Level level, const std::string& text) override {
    lines.push_back({level, text});
  }
};

// The disk in memory (which fails where a test plants a fault), counting
// what is read.
class FakeDisk : public fakes::MemoryDisk {
 public:
  int ReadFile(const std::string& path, std::string& bytes) override;
  int OpenReader(const std::string& path,
                 std::unique_ptr<dosio::FileReader>& reader) override;

  // Every write from now on fails with `error`, as on a full disk.
  void FailEveryWrite(int error = dosio::kDiskFull) {
    Plant({.error = error, .after = true});
  }
  // Every byte read from files, whole or a piece at a time.
  std::size_t bytesRead = 0;
};

// The caller on the other end of the link.
class FakeSerial : public serial::SerialPort {
 public:
  explicit FakeSerial(FakeClock& clock);
  void Open(int port, int& status, int handshake, int fossil) override;
  void Close() override;
  void Send(std::string_view bytes) override;
  void LimitHold(std::int64_t ms) override;
  bool HeldTooLong() const override { return heldTooLong_; }
  int ByteWaiting() override;
  int ReadByte() override;
  int CarrierLost() override;
  void PurgeInput() override;
  void SetDtr(int flag) override;
  bool CarrierEventRaised() override { return carrierEvent_; }
  void ClearCarrierEvent() override { carrierEvent_ = false; }
  bool LearnsCharset() const override { return learnsCharset; }
  void UseCharset(serial::Charset set) override { charsets.push_back(set); }
  void BeforeWait() override { ++beforeWaits; }

  // The caller types these bytes at `atMs` (now when omitted).
  void Type(const std::string& bytes, std::optional<std::int64_t> atMs = {});
  // The caller hangs up at `atMs` (now when omitted).
  void HangUp(std::optional<std::int64_t> atMs = {});
  // The caller floods the line from `fromMs` until `untilMs`: `pattern`
  // over and over, faster than the door reads (a byte is always waiting);
  // the virtual clock moves one millisecond for every `bytesPerMs` bytes
  // the door reads, so only a door that keeps its deadlines gets past it.
  void Flood(std::string pattern, std::int64_t fromMs, std::int64_t untilMs,
             int bytesPerMs);
  // The caller holds the line (an XOFF) from `fromMs` until `untilMs`: a
  // send in that time waits until then, or gives up at the door's limit
  // (LimitHold), the clock moving on as far; what it gave up is dropped.
  void HoldOutput(std::int64_t fromMs, std::int64_t untilMs);
  // The caller's terminal answers a cursor-position request with `reply`
  // after `delayMs`.
  void AnswerCursorRequests(std::string reply, std::int64_t delayMs = 20);

  std::string sent;                // every byte the door sent, in order
  std::string dropped;             // bytes given up on a held line
  std::vector<std::string> sends;  // each Send call's bytes
  int opens = 0;
  int closes = 0;
  int beforeWaits = 0;   // how often the door said it would wait
  std::vector<int> dtr;  // every SetDtr flag
  int fossilAnswer = serial::kFossilSignature;
  std::vector<int> openStatus;  // the status argument of every Open
  std::vector<int> openFossil;  // the FOSSIL flag of every Open
  std::function<void(std::string_view)> onSend;

  // As with TARVEL_CHARSET=auto: the door is to learn the character set.
  bool learnsCharset = false;
  std::vector<serial::Charset> charsets;  // every UseCharset, in order

 private:
  bool Lost();
  FakeClock& clock_;
  std::deque<std::pair<std::int64_t, std::string>> incoming_;
  std::string received_;
  std::optional<std::int64_t> hangUpAt_;
  std::optional<std::string> cursorReply_;
  std::int64_t cursorDelay_ = 0;
  bool carrierEvent_ = false;
  std::optional<std::pair<std::int64_t, std::int64_t>> hold_;
  struct FloodState {
    std::string pattern;
    std::int64_t fromMs;
    std::int64_t untilMs;
    int bytesPerMs;
    std::size_t at = 0;
    int read = 0;  // bytes read in the present millisecond
  };
  std::optional<FloodState> flood_;
  bool Flooding() const;
  std::optional<std::int64_t> holdLimitAt_;
  bool heldTooLong_ = false;
  void Deliver();
};

}  // namespace fakes
