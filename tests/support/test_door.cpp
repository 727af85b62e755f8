// The test PC of test_door.h and the host scratch folder.
#include "test_door.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace fakes {

TestDoor::TestDoor(dosio::ClockReading start)
    : clock(start),
      console(clock),
      serial(clock),
      door(dosio::Platform{clock, video, cons, console, dos, disk, serial}) {}

void TestDoor::WriteFile(const std::string& name, const std::string& bytes) {
  disk.Put(name, bytes);
}

std::string TestDoor::ReadFile(const std::string& name) const {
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

HostFolder::HostFolder() {
  previous_ = std::filesystem::current_path();
  std::string pattern =
      (std::filesystem::temp_directory_path() / "zembrol-test-XXXXXX").string();
  folder_ = ::mkdtemp(pattern.data());
  std::filesystem::current_path(folder_);
}

HostFolder::~HostFolder() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(folder_, ignored);
}

void HostFolder::WriteFile(const std::string& name, const std::string& bytes) {
  std::filesystem::path path = folder_ / name;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string HostFolder::ReadFile(const std::string& name) const {
  std::ifstream in(folder_ / name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool HostFolder::FileExists(const std::string& name) const {
  return std::filesystem::exists(folder_ / name);
}

}  // namespace fakes
