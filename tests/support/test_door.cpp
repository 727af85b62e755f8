// SPDX-License-Identifier: MIT
// The test PC of test_door.h.
#include "test_door.h"

#include "session/end_door.h"

namespace fakes {

// Wires the emulated devices into a door and gives tests short calls for the disk and the local
// screen. File calls go straight to the in-memory disk, and screen calls read the video memory
// afresh each time. The class declares the door after the devices, so they are built before it
// receives them.
TestDoor::TestDoor(dosio::ClockReading start)
    : clock(start),
      console(clock),
      serial(clock),
      door(dosio::Platform{clock, video, cons, console, dos, disk, serial,
                           journal}) {
  // As start-up gives them, for tests that begin after it.
  session::SetLinkEndings(door);
}

void TestDoor::WriteFile(const std::string& name, const std::string& bytes) {
  disk.Put(name, bytes);
}

std::string TestDoor::ReadFile(const std::string& name) const {
  // A missing file and an empty one both give ""; FileExists tells them apart.
  return disk.Contents(name).value_or("");
}

bool TestDoor::FileExists(const std::string& name) const {
  return disk.Contents(name).has_value() || disk.HasFolder(name);
}

void TestDoor::RemoveFile(const std::string& name) { disk.Remove(name); }

void TestDoor::MakeFolder(const std::string& name) { disk.MakeFolder(name); }

std::vector<std::string> TestDoor::FileNames(const std::string& folder) const {
  return disk.Names(folder);
}

std::string TestDoor::ScreenRow(int row) const {
  // Holds the raw character bytes of the cells, with no conversion to UTF-8.
  std::string text;
  for (int column = 1; column <= dosio::kScreenColumns; ++column)
    text += static_cast<char>(video.At(row, column).character);
  return text;
}

std::string TestDoor::ScreenText() const {
  std::string text;
  for (int row = 1; row <= dosio::kScreenRows; ++row)
    text += ScreenRow(row) + "\n";
  return text;
}

}  // namespace fakes
