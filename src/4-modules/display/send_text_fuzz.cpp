// SPDX-License-Identifier: MIT
// Fuzzes the colour-code language of the output path: any text, in any
// mode, must give a caller's form without its markers' pairs half-taken,
// keep the kit's cursor in the window, and never crash. Each input gets a
// door of its own, which gives the process back as it found it (its working
// directory above all, so relative corpus paths keep working).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "display/send_text.h"
#include "test_door.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 4) return 0;
  fakes::TestDoor t;
  tarvel::DoorState& s = t.door.state;
  s.NewLine = "\r\n";
  s.AnsiMode = (data[0] & 1) ? -1 : 0;
  s.GraphicsMode = (data[0] & 2) ? -1 : 0;
  s.LocalMode = 0;
  s.LocalDisplay = (data[0] & 4) ? -1 : 0;
  s.LiteralOutput = (data[0] & 8) ? 1 : 0;
  display::TextOptions options{.foreground = static_cast<int>(data[1] % 40) - 4,
                               .background = static_cast<int>(data[2] % 12) - 2,
                               .blink = data[0] & 16,
                               .row = static_cast<int>(data[3] % 30),
                               .column = static_cast<int>(data[3] % 90),
                               .centre = (data[0] & 32) ? 1 : 0,
                               .colourCodes = (data[0] & 64) ? 1 : 0};
  std::string text(reinterpret_cast<const char*>(data + 4), size - 4);
  display::SendText(t.door, text, options);
  if (s.CursorRow < 1 || s.CursorRow > 23 || s.CursorColumn < 1 ||
      s.CursorColumn > 80)
    std::abort();
  // The plain copy never grows: markers and prefixes are only removed.
  display::TextForms forms = display::BuildTextForms(t.door, text, options);
  if (forms.plain.size() > text.size()) std::abort();
  return 0;
}
