// SPDX-License-Identifier: MIT
// The fakes of fakes.h.
#include "fakes.h"

#include <algorithm>
#include <chrono>

namespace fakes {

namespace {
// Runs the test doubles on one virtual clock, so nothing here waits in real time. The console and
// the port queue their input stamped with steady-clock moments and register wake sources;
// FakeClock::Wait asks these how far it may move, and later reads compare the stamps with
// SteadyMs. Sends on a held line and reads from a flood move the same clock. The wake sources
// capture their owner and hold the clock by reference, so all of them must stay in place while the
// clock is waited on.
std::int64_t DaysOf(const dosio::ClockReading& r) {
  using namespace std::chrono;
  return sys_days(year_month_day(year(r.year), month(r.month), day(r.day)))
      .time_since_epoch()
      .count();
}
}  // namespace

FakeClock::FakeClock(dosio::ClockReading start)
    : originDays_(DaysOf(start)),
      nowMs_(((start.hour * 60LL + start.minute) * 60 + start.second) * 1000 +
             start.millisecond) {}

dosio::ClockReading FakeClock::Now() {
  using namespace std::chrono;
  constexpr std::int64_t kDayMs = 86400000;
  std::int64_t wall = nowMs_ + stepMs_;
  // Whole days and the time into the last of them, also before the start.
  std::int64_t days = originDays_ + wall / kDayMs - (wall % kDayMs < 0 ? 1 : 0);
  // The second remainder lifts a negative one into the day: a wall of -1 gives 86399999, which is
  // 23:59:59.999, while the line above counts one day less.
  std::int64_t ms = (wall % kDayMs + kDayMs) % kDayMs;
  year_month_day date{sys_days(std::chrono::days(days))};
  dosio::ClockReading r;
  r.year = int(date.year());
  r.month = int(unsigned(date.month()));
  r.day = int(unsigned(date.day()));
  r.hour = int(ms / 3600000);
  r.minute = int(ms / 60000 % 60);
  r.second = int(ms / 1000 % 60);
  r.millisecond = int(ms % 1000);
  return r;
}

void FakeClock::Advance(std::int64_t ms) { MoveTo(nowMs_ + ms); }

void FakeClock::Set(int hour, int minute, int second) {
  dosio::ClockReading now = Now();
  std::int64_t into =
      ((now.hour * 60LL + now.minute) * 60 + now.second) * 1000 +
      now.millisecond;
  std::int64_t wanted = ((hour * 60LL + minute) * 60 + second) * 1000;
  // Moves by the difference between the wanted and the present time of day, so steps already taken
  // stay in force; an earlier hour moves the steady clock back too.
  MoveTo(nowMs_ + wanted - into);
}

void FakeClock::StepTimeOfDay(std::int64_t ms, std::optional<std::int64_t> at) {
  steps_.emplace_back(at.value_or(nowMs_), ms);
  // Moving to the present moment takes a step that is already due at once; a later one stays
  // queued.
  MoveTo(nowMs_);
}

void FakeClock::MoveTo(std::int64_t ms) {
  nowMs_ = ms;
  // A step leaves the list as it is added, so it counts once, and moving the clock back does not
  // undo it.
  std::erase_if(steps_,
                [this](const std::pair<std::int64_t, std::int64_t>& step) {
                  if (step.first > nowMs_) return false;
                  stepMs_ += step.second;
                  return true;
                });
}

bool FakeClock::Wait(int ms, std::span<const serial::HostHandle>) {
  std::int64_t until = nowMs_ + std::max(ms, 0);
  bool early = false;
  for (auto& source : wakeSources_) {
    std::optional<std::int64_t> next = source();
    // Of the sources, the earliest before the deadline wins: a wait of 100 ms with a key due in 30
    // moves the clock by 30 and returns true. An event exactly at the deadline does not count as
    // early. The clamp to the present keeps a past moment from turning the clock back.
    if (next && *next < until) {
      until = std::max(*next, nowMs_);
      early = true;
    }
  }
  waitedMs_ += until - nowMs_;
  MoveTo(until);
  return early;
}

void FakeClock::AddWakeSource(
    std::function<std::optional<std::int64_t>()> next) {
  wakeSources_.push_back(std::move(next));
}

FakeConsole::FakeConsole(FakeClock& clock) : clock_(clock) {
  clock_.AddWakeSource([this]() -> std::optional<std::int64_t> {
    // A key already due gives no wake moment, or each Wait would end at once with the clock
    // standing still.
    if (keys_.empty() || keys_.front().first <= clock_.SteadyMs())
      return std::nullopt;
    return keys_.front().first;
  });
}

std::string FakeConsole::ReadKey() {
  if (!KeyWaiting()) return "";
  std::string key = keys_.front().second;
  keys_.pop_front();
  return key;
}

bool FakeConsole::KeyWaiting() {
  return !keys_.empty() && keys_.front().first <= clock_.SteadyMs();
}

void FakeConsole::Key(const std::string& key, std::optional<std::int64_t> at) {
  // Keys come out in the order queued and only the front one's moment is checked, so they must be
  // queued in order of time.
  keys_.emplace_back(at.value_or(clock_.SteadyMs()), key);
}

void FakeConsole::Type(const std::string& text,
                       std::optional<std::int64_t> at) {
  for (char c : text) Key(std::string(1, c), at);
}

std::optional<std::string> FakeDos::GetEnv(const std::string& name) {
  auto found = environment.find(name);
  if (found == environment.end()) return std::nullopt;
  return found->second;
}

void FakeDos::GetVersion(int& major_, int& minor_) {
  major_ = major;
  minor_ = minor;
}

namespace {

// A reader that counts what it reads.
class CountingReader : public dosio::FileReader {
 public:
  CountingReader(std::unique_ptr<dosio::FileReader> reader, std::size_t& count)
      : reader_(std::move(reader)), count_(count) {}
  int Read(std::size_t limit, std::string& bytes) override {
    std::size_t before = bytes.size();
    int error = reader_->Read(limit, bytes);
    // Counts only the growth of the buffer, so bytes it held before the call are left out.
    count_ += bytes.size() - before;
    return error;
  }

 private:
  std::unique_ptr<dosio::FileReader> reader_;
  std::size_t& count_;
};

}  // namespace

int FakeDisk::ReadFile(const std::string& path, std::string& bytes) {
  int error = MemoryDisk::ReadFile(path, bytes);
  bytesRead += bytes.size();
  return error;
}

int FakeDisk::OpenReader(const std::string& path,
                         std::unique_ptr<dosio::FileReader>& reader) {
  int error = MemoryDisk::OpenReader(path, reader);
  // The wrapper adds to this disk's own counter through a reference, so the disk must outlive the
  // reader.
  if (reader)
    reader = std::make_unique<CountingReader>(std::move(reader), bytesRead);
  return error;
}

std::optional<std::string> FakeDos::FindProgram(const std::string& name) {
  if (std::find(missingPrograms.begin(), missingPrograms.end(), name) !=
      missingPrograms.end())
    return std::nullopt;
  return programFolder + "/" + name;
}

int FakeDos::RunProgram(const std::vector<std::string>& words) {
  // An empty command or a missing program answers -1 and is not recorded.
  if (words.empty() || !FindProgram(words[0])) return -1;
  programs.push_back(words);
  return 0;
}

void FakeDos::RunShell(serial::HostHandle terminal) {
  ++shells;
  shellTerminal = terminal;
  if (onShell) onShell();
}

FakeSerial::FakeSerial(FakeClock& clock) : clock_(clock) {
  clock_.AddWakeSource([this]() -> std::optional<std::int64_t> {
    std::optional<std::int64_t> next;
    std::int64_t now = clock_.SteadyMs();
    // Picks the earliest moment still to come among bytes, hang-up and flood start. Looking at the
    // front entry is enough because Type keeps the queue sorted.
    if (!incoming_.empty() && incoming_.front().first > now)
      next = incoming_.front().first;
    if (hangUpAt_ && *hangUpAt_ > now && (!next || *hangUpAt_ < *next))
      next = hangUpAt_;
    if (flood_ && flood_->fromMs > now && (!next || flood_->fromMs < *next))
      next = flood_->fromMs;
    return next;
  });
}

void FakeSerial::Open(int, int& status, int, int fossil) {
  ++opens;
  openStatus.push_back(status);
  openFossil.push_back(fossil);
  if (fossil == 1) status = fossilAnswer;
}

void FakeSerial::Close() { ++closes; }

bool FakeSerial::Lost() { return hangUpAt_ && *hangUpAt_ <= clock_.SteadyMs(); }

void FakeSerial::Deliver() {
  while (!incoming_.empty() && incoming_.front().first <= clock_.SteadyMs()) {
    received_ += incoming_.front().second;
    incoming_.pop_front();
  }
}

void FakeSerial::LimitHold(std::int64_t ms) {
  if (ms < 0)
    holdLimitAt_.reset();
  else
    holdLimitAt_ = clock_.SteadyMs() + ms;
}

void FakeSerial::HoldOutput(std::int64_t fromMs, std::int64_t untilMs) {
  hold_ = {fromMs, untilMs};
}

void FakeSerial::Send(std::string_view bytes) {
  // After a hang-up the bytes go neither to `sent` nor to `dropped`; only the carrier event is
  // raised.
  if (Lost()) {
    carrierEvent_ = true;
    return;
  }
  std::int64_t now = clock_.SteadyMs();
  if (hold_ && hold_->first <= now && now < hold_->second) {
    std::int64_t until = hold_->second;
    // The carrier is watched while the line is held.
    std::int64_t limit = holdLimitAt_.value_or(until);
    // A hang-up ends the hold if it comes before both the release and the limit: held until 5000
    // with a limit of 3000, a hang-up at 2000 moves the clock to 2000 and raises the event.
    if (hangUpAt_ && *hangUpAt_ < std::min(until, limit)) {
      clock_.Advance(std::max<std::int64_t>(*hangUpAt_ - now, 0));
      carrierEvent_ = true;
      return;
    }
    // Once a send has given up, later sends during a hold are dropped at once, without moving the
    // clock again.
    if (heldTooLong_ || (holdLimitAt_ && *holdLimitAt_ < until)) {
      if (!heldTooLong_ && *holdLimitAt_ > now)
        clock_.Advance(*holdLimitAt_ - now);
      heldTooLong_ = true;
      dropped.append(bytes);
      return;
    }
    clock_.Advance(until - now);
  }
  sent.append(bytes);
  sends.emplace_back(bytes);
  // The request must lie whole within one send to be answered, and the delay counts from after any
  // hold.
  if (cursorReply_ && bytes.find("\x1b[6n") != std::string_view::npos)
    Type(*cursorReply_, clock_.SteadyMs() + cursorDelay_);
  if (onSend) onSend(bytes);
}

void FakeSerial::Flood(std::string pattern, std::int64_t fromMs,
                       std::int64_t untilMs, int bytesPerMs) {
  flood_ = FloodState{std::move(pattern), fromMs, untilMs, bytesPerMs};
}

bool FakeSerial::Flooding() const {
  std::int64_t now = clock_.SteadyMs();
  return flood_ && flood_->fromMs <= now && now < flood_->untilMs;
}

int FakeSerial::ByteWaiting() {
  // Polling for input raises the carrier event as well, whereas CarrierLost only reports the
  // state.
  if (Lost()) {
    carrierEvent_ = true;
    return 0;
  }
  Deliver();
  return received_.empty() && !Flooding() ? 0 : 1;
}

int FakeSerial::ReadByte() {
  Deliver();
  // Typed bytes that are due go ahead of the flood's.
  if (received_.empty() && Flooding()) {
    FloodState& flood = *flood_;
    // The pattern must not be empty, since its size is the divisor.
    char byte = flood.pattern[flood.at++ % flood.pattern.size()];
    // With 4 bytes per millisecond, every fourth flood read moves the clock by 1 ms, which in time
    // brings the flood to its end.
    if (++flood.read == flood.bytesPerMs) {
      flood.read = 0;
      clock_.Advance(1);
    }
    return static_cast<unsigned char>(byte);
  }
  // Nothing waiting reads as 0, just like a NUL byte; ByteWaiting tells the two apart.
  if (received_.empty()) return 0;
  unsigned char c = static_cast<unsigned char>(received_.front());
  received_.erase(0, 1);
  return c;
}

int FakeSerial::CarrierLost() { return Lost() ? 1 : 0; }

void FakeSerial::PurgeInput() {
  // Bytes already due are taken in first so that they are purged too; later ones still arrive.
  Deliver();
  received_.clear();
}

void FakeSerial::SetDtr(int flag) { dtr.push_back(flag); }

void FakeSerial::Type(const std::string& bytes,
                      std::optional<std::int64_t> at) {
  std::int64_t when = at.value_or(clock_.SteadyMs());
  // Inserts before the first strictly later entry, so bytes for the same moment keep the order of
  // their calls.
  auto position = std::find_if(incoming_.begin(), incoming_.end(),
                               [&](const auto& e) { return e.first > when; });
  incoming_.insert(position, {when, bytes});
}

void FakeSerial::HangUp(std::optional<std::int64_t> at) {
  hangUpAt_ = at.value_or(clock_.SteadyMs());
}

void FakeSerial::AnswerCursorRequests(std::string reply, std::int64_t delay) {
  cursorReply_ = std::move(reply);
  cursorDelay_ = delay;
}

namespace {
std::string LinesOf(const std::vector<FakeJournal::Line>& lines,
                    const std::optional<FakeJournal::Level>& level) {
  std::string text;
  for (const FakeJournal::Line& line : lines)
    if (!level || line.level == *level) text += line.text + "\n";
  return text;
}
}  // namespace

std::string FakeJournal::Text() const { return LinesOf(lines, std::nullopt); }
std::string FakeJournal::Errors() const {
  return LinesOf(lines, Level::kError);
}
std::string FakeJournal::Notices() const {
  return LinesOf(lines, Level::kNotice);
}

}  // namespace fakes
