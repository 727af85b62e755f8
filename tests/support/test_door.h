// SPDX-License-Identifier: MIT
// A whole emulated PC with a Door on it, its disk in memory: a test writes
// the files the door reads, runs the door's procedures and looks at what
// they left on the disk, the screen and the link.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "dosio/cons.h"
#include "fakes.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"

namespace fakes {

class TestDoor {
 public:
  explicit TestDoor(dosio::ClockReading start = {1993, 12, 24, 10, 0, 0, 0});
  TestDoor(const TestDoor&) = delete;
  TestDoor& operator=(const TestDoor&) = delete;

  // Files on the in-memory disk, by exact name (folders made as needed).
  void WriteFile(const std::string& name, const std::string& bytes);
  std::string ReadFile(const std::string& name) const;
  bool FileExists(const std::string& name) const;
  void RemoveFile(const std::string& name);
  void MakeFolder(const std::string& name);
  // The names in a folder of the disk ("" for the top).
  std::vector<std::string> FileNames(const std::string& folder = "") const;
  // The disk's top folder, which is also its current folder: a path on the
  // disk is this folder's string followed by "/" and the path's names.
  std::filesystem::path Folder() const { return ""; }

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
  dosio::ConsDevice cons{video};
  FakeConsole console;
  FakeDos dos;
  FakeDisk disk;
  FakeSerial serial;
  FakeJournal journal;
  tarvel::Door door;
};

}  // namespace fakes
