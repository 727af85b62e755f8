// SPDX-License-Identifier: MIT
// The built door on the example node's DOOR.SYS, as a BBS runs it. The
// caller logged on at the BBS's console (line 1 "COM0:"), so no link is
// needed and the door runs locally on its drop file; a denied caller's
// prompts are answered at the sysop's terminal, a pty.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "fixtures.h"
#include "run_door.h"
#include "tarvel/line_file.h"

namespace {

using fakes::RunDoor;
using fakes::ScratchFolder;

std::vector<std::string> Lines(const std::string& bytes) {
  return tarvel::SplitLines(bytes);
}

class DoorSysRun : public ::testing::Test {
 protected:
  DoorSysRun() {
    folder.CopyExample();
    std::vector<std::string> lines = Lines(folder.Read("DOOR.SYS"));
    lines[0] = "COM0:";
    original = fakes::CrLfLines(lines);
    folder.Write("DOOR.SYS", original);
  }
  void Limit(const std::string& limit) {
    folder.Write("ZEMBROL.CFG",
                 "door.sys\r\nDemo BBS\r\nJoe\r\nSysop\r\n" + limit +
                     "\r\nN\r\n1\r\nVIP\r\nFRIEND\r\nCOSYSOP\r\n");
  }
  ScratchFolder folder;
  std::string original;
};

TEST_F(DoorSysRun, AllowedCallerLeavesTheDropFileAsReadButForItsTime) {
  Limit("10");  // 2400 / 250 = 9.6
  folder.Write("NOWAY.TXT", "left from an earlier caller\r\n");
  fakes::DoorRun run = RunDoor(folder.Path(), {"zembrol.cfg"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(folder.Exists("NOWAY.TXT"));
  EXPECT_TRUE(run.output.empty()) << run.output;
  std::vector<std::string> before = Lines(original);
  std::vector<std::string> after = Lines(folder.Read("DOOR.SYS"));
  ASSERT_EQ(after.size(), 52u);
  for (std::size_t i = 0; i < 52; ++i) {
    if (i == 16 || i == 18) continue;  // date with hyphens, minutes left
    EXPECT_EQ(after[i], before[i]) << "line " << i + 1;
  }
  EXPECT_EQ(after[16], "12-20-93");
}

// Runs the door with a pty as the sysop's terminal and presses Enter at
// each prompt until it ends; answers the exit code. `atFirstPrompt` runs
// while the door waits at its first prompt.
int RunAnsweringPrompts(const ScratchFolder& folder,
                        const std::vector<std::string>& arguments,
                        const std::function<void()>& atFirstPrompt = {}) {
  fakes::PtyPair sysop;
  fakes::DoorLaunch launch;
  launch.arguments = arguments;
  launch.environment = {{"TARVEL_CONSOLE", sysop.SlaveName()},
                        {"TERM", "xterm"}};
  fakes::DoorProcess door(folder.Path(), launch);
  fakes::Caller keyboard(sysop.Master(), false);
  for (int prompt = 0; prompt < 10 && door.Running(); ++prompt) {
    bool waiting = keyboard.WaitFor("Continue", 5000);
    if (waiting && prompt == 0 && atFirstPrompt) atFirstPrompt();
    if (waiting) keyboard.Type("\r");
    keyboard.ReadFor(200);
  }
  return door.Wait(10000);
}

TEST_F(DoorSysRun, CallerOverTheLimitIsDeniedWithCountersUnchanged) {
  Limit("5");
  EXPECT_EQ(RunAnsweringPrompts(folder, {"ZEMBROL.CFG", "/5"}), 0);
  EXPECT_EQ(folder.Read("NOWAY.TXT"),
            "JOHN DOE was DENIED access due to his Byte ratio by Zembrol!\r\n"
            "He will be Punished Severely!\r\n");
  std::vector<std::string> after = Lines(folder.Read("DOOR.SYS"));
  EXPECT_EQ(after[47], "250");
  EXPECT_EQ(after[48], "2400");
}

// The BBS deletes DOOR.SYS, or puts the next caller's there, while the door
// runs: the write-back leaves the file as the BBS left it, and says so.
TEST_F(DoorSysRun, ADropFileChangedDuringTheRunIsLeftAsTheBbsLeftIt) {
  Limit("5");
  std::string next = original;
  std::size_t name = next.find("JOHN DOE");
  ASSERT_NE(name, std::string::npos);
  next.replace(name, 8, "MARY ROE");
  const std::filesystem::path dropFile = folder.Path() / "DOOR.SYS";
  struct Case {
    const char* what;
    std::function<void()> change;
    std::optional<std::string> left;
  };
  const Case cases[] = {
      {"deleted", [&] { std::filesystem::remove(dropFile); }, std::nullopt},
      {"replaced by another file",
       [&] {
         folder.Write("NEXT.SYS", next);
         std::filesystem::rename(folder.Path() / "NEXT.SYS", dropFile);
       },
       next},
      {"rewritten",
       [&] {
         std::fstream file(dropFile,
                           std::ios::in | std::ios::out | std::ios::binary);
         file.write(next.data(), static_cast<std::streamsize>(next.size()));
       },
       next},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.Write("DOOR.SYS", original);
    std::filesystem::remove(folder.Path() / "TARVEL.ERR");
    EXPECT_EQ(RunAnsweringPrompts(folder, {"ZEMBROL.CFG", "/5"}, c.change), 0);
    EXPECT_EQ(folder.Exists("DOOR.SYS"), c.left.has_value());
    if (c.left) {
      EXPECT_EQ(folder.Read("DOOR.SYS"), *c.left);
    }
    EXPECT_NE(folder.Read("TARVEL.ERR")
                  .find("Tarvelin: DOOR.SYS was " + std::string(c.what) +
                        " during the run"),
              std::string::npos)
        << folder.Read("TARVEL.ERR");
  }
}

TEST_F(DoorSysRun, MissingDropFileIsLoggedAndNothingIsWritten) {
  Limit("5");
  std::filesystem::remove(folder.Path() / "DOOR.SYS");
  fakes::DoorRun run = RunDoor(folder.Path(), {"ZEMBROL.CFG"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(
      folder.Read("TARVEL.ERR").find("Tarvelin: ERROR #  53  in Line 30 "),
      std::string::npos);
  EXPECT_FALSE(folder.Exists("DOOR.SYS"));
  EXPECT_FALSE(folder.Exists("NOWAY.TXT"));
}

TEST_F(DoorSysRun, LocalRunReadsTheSettingsAndWritesNoDropFile) {
  Limit("0");
  EXPECT_EQ(RunAnsweringPrompts(folder, {"zembrol.cfg", "local"}), 0);
  EXPECT_NE(folder.Read("NOWAY.TXT").find("SysOp was DENIED"),
            std::string::npos);
  EXPECT_EQ(folder.Read("DOOR.SYS"), original);
}

// Files named DOOR.SYS that are none (a word, a picture): error 5 at line 1
// in TARVEL.ERR, and the file stays byte for byte as it was.
TEST_F(DoorSysRun, AFileThatIsNoDoorSysIsErrorFiveAndStaysAsItWas) {
  Limit("10");
  for (const std::string& bytes :
       {std::string("hello"),
        std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)}) {
    std::filesystem::remove(folder.Path() / "TARVEL.ERR");
    folder.Write("DOOR.SYS", bytes);
    fakes::DoorRun run = RunDoor(folder.Path(), {"ZEMBROL.CFG"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(
        folder.Read("TARVEL.ERR").find("Tarvelin: ERROR #  5  in Line 1 "),
        std::string::npos);
    EXPECT_EQ(folder.Read("DOOR.SYS"), bytes);
    EXPECT_FALSE(folder.Exists("NOWAY.TXT"));
  }
}

// TARVEL.ERR that is a symbolic link is never written through, whether it
// leads to a file or to none yet: the report (a ratio limit beyond 32 bits)
// goes to standard error.
TEST_F(DoorSysRun, ErrorLogThatIsASymbolicLinkIsLeftAlone) {
  Limit("99999999999");
  folder.Write("OTHER/FILE", "someone else's\n");
  for (const char* target : {"OTHER/FILE", "OTHER/NEW"}) {
    std::filesystem::remove(folder.Path() / "TARVEL.ERR");
    std::filesystem::create_symlink(target, folder.Path() / "TARVEL.ERR");
    fakes::JournalSocket journal;
    fakes::DoorRun run =
        RunDoor(folder.Path(), {"ZEMBROL.CFG"}, journal.Environment());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Path() / "TARVEL.ERR"));
    EXPECT_EQ(folder.Read("OTHER/FILE"), "someone else's\n");
    EXPECT_FALSE(folder.Exists("OTHER/NEW")) << target;
    // The line TARVEL.ERR did not take is in the journal.
    std::string journalText = journal.Text();
    EXPECT_NE(journalText.find("Tarvelin: ERROR #  6  in Line 4 "),
              std::string::npos)
        << journalText;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(folder.Read("DOOR.SYS"), original);
  }
}

// Synchronet's "DOOR.SYS (31 lines)", 31 lines and 21 empty ones, its lines
// ending in CR LF and LF by turns: the run changes nothing but the minutes
// left, every line keeps its line end, no empty line is filled.
TEST_F(DoorSysRun, ShortFormWithMixedLineEndsGoesBackAsItCame) {
  Limit("10");
  std::vector<std::string> lines = Lines(original);
  lines[16] = "12-20-93";
  lines.resize(31);
  lines.resize(52, "");
  std::string bytes;
  for (std::size_t i = 0; i < lines.size(); ++i)
    bytes += lines[i] + (i % 2 == 0 ? "\r\n" : "\n");
  folder.Write("DOOR.SYS", bytes);
  fakes::DoorRun run = RunDoor(folder.Path(), {"zembrol.cfg"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(folder.Exists("TARVEL.ERR"));
  std::string after = folder.Read("DOOR.SYS");
  EXPECT_EQ(tarvel::LineEndsOf(after), tarvel::LineEndsOf(bytes));
  std::vector<std::string> back = Lines(after);
  ASSERT_EQ(back.size(), 52u);
  for (std::size_t i = 0; i < 52; ++i) {
    if (i == 18) continue;  // the minutes left
    EXPECT_EQ(back[i], lines[i]) << "line " << i + 1;
  }
}

}  // namespace
