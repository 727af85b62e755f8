// SPDX-License-Identifier: MIT
// The caller's terminal on the fake link, live: it shows what the door sends
// on an 80 x 25 screen (through the same ANSI driver the local console uses)
// and answers each cursor-position request with where its cursor stands, as
// a real terminal does. An 8-bit terminal (CP437 or any other one-byte set)
// takes every byte for a character of its own; a UTF-8 terminal takes a
// whole UTF-8 sequence for one character.
#pragma once

#include <cstdint>
#include <string_view>

#include "dosio/cons.h"
#include "dosio/video.h"
#include "fakes.h"

namespace fakes {

class CallerTerminal {
 public:
  enum class Form { kEightBit, kUtf8 };

  // Takes over `serial`'s onSend for its lifetime, which must not outlast
  // the serial port. `answers` limits how many requests it answers (-1: all);
  // each answer arrives `delayMs` after its request.
  CallerTerminal(FakeSerial& serial, FakeClock& clock, Form form,
                 int answers = -1, std::int64_t delayMs = 20);
  ~CallerTerminal();
  CallerTerminal(const CallerTerminal&) = delete;
  CallerTerminal& operator=(const CallerTerminal&) = delete;

  // What the caller sees; a test may fill it and place the cursor first.
  dosio::VideoMemory screen;

 private:
  void Show(std::string_view bytes);
  FakeSerial& serial_;
  FakeClock& clock_;
  Form form_;
  int answers_;
  std::int64_t delayMs_;
  dosio::ConsDevice cons_{screen};
};

}  // namespace fakes
