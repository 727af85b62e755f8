// Fuzzes every drop-file reader and its write-back: the first byte picks the
// format, the rest is the file. Whatever the bytes, the door must read the
// file or end through its own report, and a write-back must not crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "getsys/readers.h"
#include "tarvel/end_door.h"
#include "test_door.h"

namespace {

constexpr const char* kNames[] = {
    "DOOR.SYS",    "CALLINFO.BBS", "CHAIN.TXT",   "DORINFO1.DEF",
    "SFDOORS.DAT", "USERINFO.DAT", "GTUSER.BBS",  "TRIBBS.SYS",
    "PCBOARD.SYS", "USERS.SYS"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  const std::string name = kNames[data[0] % std::size(kNames)];
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  fakes::TestDoor t;
  t.WriteFile(name, bytes);
  if (name == "USERINFO.DAT") t.WriteFile("DOOR.SYS", bytes);
  if (name == "USERS.SYS") t.WriteFile("PCBOARD.SYS", bytes);
  if (name == "PCBOARD.SYS" || name == "USERS.SYS") {
    std::string dat;
    for (int line = 1; line <= 80; ++line)
      dat += line == 29 ? "USERS\r\n" : line == 30 ? "CALLER\r\n" : "0\r\n";
    t.WriteFile("PCBOARD.DAT", dat);
    t.WriteFile("USERS", bytes + std::string(800, ' '));
  }
  t.door.state.DropFilePath = name;
  t.door.config.emplace("2\r\n3\r\n");
  t.door.state.NewLine = "\r\n";
  int code = t.RunToEnd([&] { getsys::SelectDropFile(t.door); });
  if (code == -1) t.RunToEnd([&] { tarvel::EndDoor(t.door, "N"); });
  return 0;
}
