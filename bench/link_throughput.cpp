// SPDX-License-Identifier: MIT
// Throughput of the caller's link: 1 MiB of CP437 ANSI art sent through
// the serial component onto a socketpair (telnet, so 0xFF is doubled), set
// beside a plain write() of the same bytes through the same kind of
// socketpair. A thread on the far side reads and throws away, as a
// caller's client would. The goal is at least half the plain copy's rate.
//
//   zembrol_bench --benchmark_filter=Link
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "serial/host_serial.h"

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// ANSI art as a BBS screen holds it: colour sequences, box drawing, shades
// and now and then a 0xFF.
std::string AnsiArt() {
  const std::string piece =
      "\x1b[1;33;44m\xc9\xcd\xcd\xcd\xbb\x1b[0m \xb0\xb1\xb2\xdb Hello \xff"
      "\x1b[0;37;40m caller!\r\n";
  std::string art;
  while (art.size() < kMiB) art += piece;
  art.resize(kMiB);
  return art;
}

// A socketpair whose far side is drained by a thread until it is closed.
class DrainedPair {
 public:
  DrainedPair() {
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_);
    drainer_ = std::thread([this] {
      char buffer[65536];
      while (::read(fds_[0], buffer, sizeof buffer) > 0) {
      }
    });
  }
  ~DrainedPair() {
    ::shutdown(fds_[1], SHUT_RDWR);
    drainer_.join();
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  int Near() const { return fds_[1]; }

 private:
  int fds_[2] = {-1, -1};
  std::thread drainer_;
};

void LinkPlainWrite(benchmark::State& state) {
  std::string art = AnsiArt();
  DrainedPair pair;
  for (auto _ : state) {
    std::string_view left = art;
    while (!left.empty()) {
      ssize_t put = ::write(pair.Near(), left.data(), left.size());
      if (put <= 0) break;
      left.remove_prefix(static_cast<std::size_t>(put));
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMiB));
}
BENCHMARK(LinkPlainWrite)->Unit(benchmark::kMillisecond);

void LinkSend(benchmark::State& state, const char* charset) {
  std::string art = AnsiArt();
  DrainedPair pair;
  std::string link = "fd:" + std::to_string(pair.Near());
  serial::HostSerialPort port(
      [&](const std::string& name) -> std::optional<std::string> {
        if (name == "TARVEL_COM1") return link;
        if (name == "TARVEL_CHARSET") return std::string(charset);
        return std::nullopt;
      });
  int irq = 0;
  port.Open(1, irq, 3, 0);
  for (auto _ : state) port.Send(art);
  port.Close();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMiB));
}
BENCHMARK_CAPTURE(LinkSend, Telnet, "cp437")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LinkSend, TelnetUtf8, "utf8")->Unit(benchmark::kMillisecond);

}  // namespace
