// SPDX-License-Identifier: MIT
// The wire form of the door's bytes on a telnet link, set beside what
// libtelnet's own telnet_send makes of the same bytes: the codec doubles
// each IAC itself, in stretches, and must give exactly the library's bytes.
#include <gtest/gtest.h>
#include <libtelnet.h>

#include <random>
#include <string>

#include "serial/telnet_codec.h"

namespace serial {
namespace {

std::string LibraryWireForm(std::string_view bytes) {
  static const telnet_telopt_t kNone[] = {{-1, 0, 0}};
  std::string wire;
  telnet_t* telnet = telnet_init(
      kNone,
      [](telnet_t*, telnet_event_t* event, void* out) {
        if (event->type == TELNET_EV_SEND)
          static_cast<std::string*>(out)->append(event->data.buffer,
                                                 event->data.size);
      },
      0, &wire);
  telnet_send(telnet, bytes.data(), bytes.size());
  telnet_free(telnet);
  return wire;
}

TEST(TelnetEncode, GivesTheLibrarysWireFormForAnyBytes) {
  std::mt19937 random(7);
  std::vector<std::string> inputs = {"",
                                     "\xff",
                                     "\xff\xff",
                                     "a\xff",
                                     "\xff"
                                     "b",
                                     std::string(1000, '\xff'),
                                     std::string("\0\r\n\xfe\xfa\xf0", 6)};
  for (int round = 0; round < 300; ++round) {
    std::string bytes(random() % 400, '\0');
    // Some inputs mostly IACs, some with none at all.
    unsigned share = random() % 4;
    for (char& c : bytes)
      c = share != 0 && random() % (share * 3) == 0
              ? '\xff'
              : static_cast<char>(random() % 256);
    inputs.push_back(bytes);
  }
  for (const std::string& bytes : inputs) {
    TelnetCodec codec;
    std::string wire = "before";  // Encode appends
    codec.Encode(bytes, wire);
    EXPECT_EQ(wire, "before" + LibraryWireForm(bytes));
  }
}

}  // namespace
}  // namespace serial
