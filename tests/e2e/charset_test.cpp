// SPDX-License-Identifier: MIT
// The caller's character set learnt from the caller's own terminal
// (TARVEL_CHARSET=auto), on the built door.
//
// With a real UTF-8 terminal on the caller's side: the door runs in a tmux
// pane whose terminal is its link (TARVEL_COM1=stdio). tmux answers the
// door's cursor-position requests, so the door finds an ANSI terminal,
// writes its probe character and learns from the next answer that the
// terminal took the probe's two bytes for one character. From then on
// CP437's box drawing and shades must reach the pane as the glyphs they are,
// and nothing of the probe may be left on screen.
//
// With a scripted terminal on a pty, which answers the probe as an 8-bit
// terminal, as a UTF-8 one, or not at all: the bytes of the screen file that
// follow show which form the door chose.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "run_door.h"
#include "tmux_pane.h"
#include "tools.h"

namespace {

using fakes::Caller;
using fakes::DoorLaunch;
using fakes::DoorProcess;
using fakes::PtyPair;
using fakes::ScratchFolder;
using fakes::ShellQuoted;
using fakes::TmuxPane;
using Screen = TmuxPane::Screen;

const std::string kContinueOrExit = "Press (ENTER) to Continue or (E) to Exit";
const std::string kContinue = "Press (ENTER) to Continue";

// The probe as a UTF-8 terminal shows it, as CP437 and as Latin-1 show its
// bytes, and what tmux shows for a byte that is no UTF-8.
const char* const kProbeTraces[] = {"\u00a3", "\u252c\u00fa", "\u00c2",
                                    "\ufffd"};

std::string Shown(const Screen& rows) {
  std::string text;
  for (std::size_t row = 0; row < rows.size(); ++row)
    text += std::to_string(row + 1) + "|" + rows[row] + "\n";
  return text;
}

std::string Repeated(const std::string& part, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += part;
  return text;
}

// A trace of the probe anywhere on the screen, or "".
std::string ProbeTrace(const Screen& rows) {
  for (const std::string& row : rows)
    for (const char* trace : kProbeTraces)
      if (row.find(trace) != std::string::npos) return row;
  return "";
}

class CharsetInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fakes::HaveTmux()) GTEST_SKIP() << fakes::MissingTool("tmux");
    folder.CopyExample();  // a DOOR.SYS caller on COM1, far above the limit
  }

  // The door in the pane with this TARVEL_CHARSET (none when empty), behind
  // what the BBS showed; the pane stays when it has ended.
  void StartDoor(const std::string& charset) {
    std::string setting =
        charset.empty() ? "" : " TARVEL_CHARSET=" + ShellQuoted(charset);
    pane.Start("cd " + ShellQuoted(folder.Path().string()) +
               " && printf 'Welcome to the BBS\\r\\nOpening the door: '" +
               " && TARVEL_CONSOLE=none TARVEL_COM1=stdio" + setting + " " +
               ShellQuoted(fakes::ZembrolBinary()) +
               " ZEMBROL.CFG; echo $? > exit.txt; sleep 60");
  }

  ScratchFolder folder;
  TmuxPane pane{folder};  // killed first, the door with it
};

TEST_F(CharsetInTmux, AUtf8TerminalGetsTheGlyphsForTheRestOfTheRun) {
  StartDoor("auto");
  Screen rows = pane.WaitForRow(23, kContinueOrExit);
  ASSERT_NE(rows[22].find(kContinueOrExit), std::string::npos) << Shown(rows);
  // ZEMBROL.ANS's first page: its double frame and its band of shades.
  EXPECT_EQ(rows[0], "\u2554" + Repeated("\u2550", 76) + "\u2557")
      << Shown(rows);
  EXPECT_EQ(rows[3], "\u2560" + Repeated("\u2550", 76) + "\u2563")
      << Shown(rows);
  EXPECT_NE(rows[13].find(Repeated("\u2591\u2592\u2593\u2588", 15)),
            std::string::npos)
      << Shown(rows);
  EXPECT_EQ(ProbeTrace(rows), "") << Shown(rows);

  // The second page and its prompt come in the same form.
  pane.Enter();
  rows = pane.WaitForRow(23, kContinue, "or (E)");
  ASSERT_NE(rows[22].find(kContinue), std::string::npos) << Shown(rows);
  EXPECT_NE(rows[0].find("\u2551"), std::string::npos) << Shown(rows);
  EXPECT_EQ(ProbeTrace(rows), "") << Shown(rows);
  pane.Enter();
  EXPECT_EQ(fakes::WaitForFile(folder, "exit.txt"), "0\n");
}

TEST_F(CharsetInTmux, WithoutAutoTheSameTerminalGetsCp437) {
  StartDoor("");
  Screen rows = pane.WaitForRow(23, kContinueOrExit);
  ASSERT_NE(rows[22].find(kContinueOrExit), std::string::npos) << Shown(rows);
  // The frame's bytes are no UTF-8: tmux shows no box drawing.
  EXPECT_EQ(rows[0].find("\u2554"), std::string::npos) << Shown(rows);
  EXPECT_EQ(rows[0].find("\u2550"), std::string::npos) << Shown(rows);
}

TEST_F(CharsetInTmux, AnAllowedCallersScreenIsLeftAsItWas) {
  // Within the limit: the door sends nothing but its questions and goes.
  folder.Write("DOOR.SYS", fakes::DoorSysFor("COM1:", "JANE CALLER", 100, 100));
  StartDoor("auto");
  ASSERT_EQ(fakes::WaitForFile(folder, "exit.txt"), "0\n");
  Screen rows = pane.Rows();
  EXPECT_EQ(rows[0], "Welcome to the BBS") << Shown(rows);
  // The probe blanked (tmux gives a row without its trailing blanks) and the
  // cursor put back where the BBS's text ended.
  EXPECT_EQ(rows[1], "Opening the door:") << Shown(rows);
  EXPECT_EQ(pane.Cursor(), std::make_pair(2, 19)) << Shown(rows);
  for (int row = 3; row <= TmuxPane::kRows; ++row)
    EXPECT_EQ(rows[row - 1], "") << "row " << row << "\n" << Shown(rows);
}

struct ScriptedCase {
  const char* name;
  std::optional<int> probeColumn;  // the answer's column; none: no answer
  std::string blanks;              // what the door blanks after the probe
  std::string screen;              // ZEMBROL.ANS's line as it arrives
};

TEST(CharsetScripted, TheProbesAnswerPicksTheFormOfTheScreenFile) {
  const std::string kRequest = "\x1b[6n";
  const std::string kProbe = "\xc2\xa3" + kRequest;
  const std::string kBack = "\x1b[5;10H";
  const ScriptedCase cases[] = {
      {"an 8-bit terminal", 12, "  ", "\xc9\xcd\xbb Box \xb1\xdb"},
      {"a UTF-8 terminal", 11, " ", "\u2554\u2550\u2557 Box \u2592\u2588"},
      {"no answer to the probe", std::nullopt, "  ",
       "\xc9\xcd\xbb Box \xb1\xdb"},
  };
  for (const ScriptedCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    folder.CopyExample();  // a DOOR.SYS caller on COM1, far above the limit
    folder.Write("ZEMBROL.ANS", "\xc9\xcd\xbb Box \xb1\xdb\r\n");
    PtyPair pty;
    Caller caller{pty.Master(), false};
    DoorLaunch launch;
    launch.arguments = {"ZEMBROL.CFG"};
    launch.environment = {{"TARVEL_COM1", "stdio"}, {"TARVEL_CHARSET", "auto"}};
    launch.stdinFd = pty.Slave();
    launch.stdoutFd = pty.Slave();
    DoorProcess door(folder.Path(), launch);
    ASSERT_TRUE(door.Started());

    ASSERT_TRUE(caller.WaitFor(kRequest, 15000)) << caller.Wire();
    caller.Type("\x1b[5;10R");
    ASSERT_TRUE(caller.WaitFor(kProbe, 15000)) << caller.Wire();
    auto probed = std::chrono::steady_clock::now();
    if (c.probeColumn)
      caller.Type("\x1b[5;" + std::to_string(*c.probeColumn) + "R");
    std::string erase = kBack + c.blanks + kBack;
    ASSERT_TRUE(caller.WaitFor(erase, 15000)) << caller.Wire();
    // Without an answer the door gives the probe the ANSI request's time.
    if (!c.probeColumn) {
      EXPECT_GE(std::chrono::steady_clock::now() - probed,
                std::chrono::milliseconds(1900));
    }
    ASSERT_TRUE(caller.WaitFor("to Continue", 15000)) << caller.Wire();
    EXPECT_NE(caller.Wire().find(c.screen), std::string::npos) << caller.Wire();
    caller.Type("\r");
    EXPECT_EQ(door.Wait(15000), 0);
  }
}

}  // namespace
