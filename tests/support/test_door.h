// A whole emulated PC with a Door on it, in a scratch folder that is the
// current directory for the test's lifetime.
#pragma once

#include <filesystem>
#include <string>

#include "fakes.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"

namespace fakes {

class TestDoor {
 public:
  explicit TestDoor(dosio::ClockReading start = {1993, 12, 24, 10, 0, 0, 0});
  ~TestDoor();
  TestDoor(const TestDoor&) = delete;
  TestDoor& operator=(const TestDoor&) = delete;

  // Writes a file into the scratch folder (bytes as they stand).
  void WriteFile(const std::string& name, const std::string& bytes);
  std::string ReadFile(const std::string& name) const;
  bool FileExists(const std::string& name) const;
  const std::filesystem::path& Folder() const { return folder_; }

  // Runs a procedure that ends the program and answers the exit code, or
  // -1 when it returned without ending the program.
  template <class Procedure>
  int RunToEnd(Procedure&& procedure) {
    try {
      procedure();
    } catch (const tarvel::ProgramEnd& end) {
      return end.exitCode;
    }
    return -1;
  }

  // The text of a row of the local screen (characters only).
  std::string ScreenRow(int row) const;
  // The whole local screen as 25 lines of text.
  std::string ScreenText() const;

  FakeClock clock;
  dosio::VideoMemory video;
  FakeConsole console;
  FakeDos dos;
  FakeSerial serial;
  tarvel::Door door;

 private:
  std::filesystem::path previous_;
  std::filesystem::path folder_;
};

}  // namespace fakes
