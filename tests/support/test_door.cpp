#include "test_door.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "tarvel/errors.h"

namespace fakes {

TestDoor::TestDoor(dosio::ClockReading start)
    : clock(start),
      console(clock),
      serial(clock),
      door(tarvel::Platform{clock, video, console, dos, serial}) {
  previous_ = std::filesystem::current_path();
  std::string pattern =
      (std::filesystem::temp_directory_path() / "zembrol-test-XXXXXX").string();
  folder_ = ::mkdtemp(pattern.data());
  std::filesystem::current_path(folder_);
}

TestDoor::~TestDoor() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(folder_, ignored);
}

void TestDoor::WriteFile(const std::string& name, const std::string& bytes) {
  std::filesystem::path path = folder_ / name;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string TestDoor::ReadFile(const std::string& name) const {
  std::ifstream in(folder_ / name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool TestDoor::FileExists(const std::string& name) const {
  return std::filesystem::exists(folder_ / name);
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

}  // namespace fakes
