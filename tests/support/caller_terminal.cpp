// SPDX-License-Identifier: MIT
// The caller's terminal of caller_terminal.h.
#include "caller_terminal.h"

#include <string>

namespace fakes {
namespace {

constexpr std::string_view kCursorRequest = "\x1b[6n";

bool IsUtf8Continuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

CallerTerminal::CallerTerminal(FakeSerial& serial, FakeClock& clock, Form form,
                               int answers, std::int64_t delayMs)
    : serial_(serial),
      clock_(clock),
      form_(form),
      answers_(answers),
      delayMs_(delayMs) {
  serial_.onSend = [this](std::string_view bytes) {
    // Each request is answered with the cursor as the bytes before it left it.
    for (std::size_t at;
         (at = bytes.find(kCursorRequest)) != std::string_view::npos;) {
      Show(bytes.substr(0, at));
      bytes.remove_prefix(at + kCursorRequest.size());
      if (answers_ == 0) continue;
      if (answers_ > 0) --answers_;
      serial_.Type("\x1b[" + std::to_string(screen.CursorRow()) + ";" +
                       std::to_string(screen.CursorColumn()) + "R",
                   clock_.SteadyMs() + delayMs_);
    }
    Show(bytes);
  };
}

CallerTerminal::~CallerTerminal() { serial_.onSend = nullptr; }

void CallerTerminal::Show(std::string_view bytes) {
  if (form_ == Form::kEightBit) {
    cons_.Write(bytes);
    return;
  }
  // A UTF-8 sequence is one character: its lead byte stands for it on the
  // screen, its continuation bytes take no cell.
  std::string shown;
  for (char byte : bytes)
    if (!IsUtf8Continuation(byte)) shown += byte;
  cons_.Write(shown);
}

}  // namespace fakes
