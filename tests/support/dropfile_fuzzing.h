// The fuzz harness of the drop-file readers: the fuzz input is the drop
// file; the door must read it (and then write it back) or end through its
// own report, whatever the bytes. The other files a format reads are whole
// copies of the example node's, so the fuzzer's bytes reach the reader.
// Everything happens on the test PC's disk in memory, and the example files
// are read from the host once, so an input costs no system call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "fixtures.h"
#include "getsys/readers.h"
#include "session/drop_files.h"
#include "session/end_door.h"
#include "test_door.h"

namespace fakes {

// An example file, read from the host the first time it is asked for.
inline const std::string& CachedExampleFile(const std::string& name) {
  static std::map<std::string, std::string> files;
  auto found = files.find(name);
  if (found == files.end())
    found = files.emplace(name, ExampleFile(name)).first;
  return found->second;
}

inline void FuzzDropFile(const std::string& name, const std::uint8_t* data,
                         std::size_t size) {
  TestDoor t;
  if (name == "USERINFO.DAT")
    t.WriteFile("DOOR.SYS", CachedExampleFile("DOOR.SYS"));
  if (name == "PCBOARD.SYS" || name == "USERS.SYS") {
    // PCBOARD.DAT names the users file and the callers log as PCBOARD\...
    for (const char* file : {"USERS", "CALLER1"})
      t.WriteFile(std::string("PCBOARD/") + file,
                  CachedExampleFile(std::string("pcboard/") + file));
    t.WriteFile("PCBOARD.DAT", CachedExampleFile("pcboard/PCBOARD.DAT"));
    t.WriteFile("PCBOARD.SYS", CachedExampleFile("pcboard/PCBOARD.SYS"));
  }
  t.WriteFile(name, std::string(reinterpret_cast<const char*>(data), size));
  t.door.state.DropFilePath = name;
  t.door.state.NewLine = "\r\n";
  t.door.run.config.emplace("2\r\n3\r\n");
  if (t.RunToEnd([&] { tarvel::SelectDropFile(t.door); }) == -1)
    t.RunToEnd([&] { tarvel::EndDoor(t.door, "N"); });
}

}  // namespace fakes
