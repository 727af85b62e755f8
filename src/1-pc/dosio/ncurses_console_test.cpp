// SPDX-License-Identifier: MIT
// Tests of the ncurses painter on a pty: glyphs, colours, repaints, the bell
// and the sysop's keys.
#include "dosio/ncurses_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "run_door.h"
#include "tmux_pane.h"
#include "tools.h"

#define NCURSES_NOMACROS
#include <ncursesw/curses.h>

namespace {

using namespace std::chrono_literals;

// A pseudo-terminal of 80 x 25 under TERM=xterm as the sysop's terminal.
// A thread drains the master side, so the console never blocks on a full
// pty while it paints; the test reads what arrived from `Output`.
class NcursesTerminal : public ::testing::Test {
 protected:
  NcursesTerminal() {
    if (const char* term = std::getenv("TERM")) savedTerm_ = term;
    setenv("TERM", "xterm", 1);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
      ADD_FAILURE() << "no pseudo-terminal";
      return;
    }
    reader_ = std::thread([this] { Drain(); });
  }

  ~NcursesTerminal() override {
    console.reset();
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
    if (savedTerm_)
      setenv("TERM", savedTerm_->c_str(), 1);
    else
      unsetenv("TERM");
  }

  std::unique_ptr<dosio::LocalConsole> Make() {
    return dosio::MakeNcursesConsole(slave_, slave_);
  }
  void Open() {
    console = Make();
    ASSERT_NE(console, nullptr);
  }

  std::string Output() {
    std::lock_guard lock(mutex_);
    return output_;
  }
  // Waits until the terminal has received `text` after `from` bytes.
  bool Received(const std::string& text, std::size_t from = 0) {
    for (auto end = std::chrono::steady_clock::now() + 3s;
         std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(5ms)) {
      std::string output = Output();
      if (output.size() >= from && output.find(text, from) != std::string::npos)
        return true;
    }
    return false;
  }
  // Lets the terminal's output settle and answers how much there was.
  std::size_t Settled() {
    std::size_t size = Output().size();
    for (;;) {
      std::this_thread::sleep_for(100ms);
      std::size_t now = Output().size();
      if (now == size) return size;
      size = now;
    }
  }

  // Types bytes on the sysop's keyboard and answers the next key string
  // the console gives (nullopt when none comes).
  std::optional<std::string> Key(const std::string& bytes) {
    EXPECT_EQ(write(master_, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
    pollfd wait{console->KeyHandle().Descriptor(), POLLIN, 0};
    EXPECT_EQ(poll(&wait, 1, 3000), 1);
    for (auto end = std::chrono::steady_clock::now() + 3s;
         std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(5ms))
      if (console->KeyWaiting()) return console->ReadKey();
    return std::nullopt;
  }

  // The sysop's terminal goes away (its window is closed).
  void CloseTerminal() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    close(master_);
    master_ = -1;
  }

  int Slave() const { return slave_; }
  termios SlaveModes() const {
    termios modes{};
    tcgetattr(slave_, &modes);
    return modes;
  }

  std::unique_ptr<dosio::LocalConsole> console;
  dosio::VideoMemory video;

 private:
  void Drain() {
    char buffer[4096];
    while (!stop_) {
      pollfd ready{master_, POLLIN, 0};
      if (poll(&ready, 1, 20) != 1) continue;
      ssize_t got = read(master_, buffer, sizeof buffer);
      if (got <= 0) continue;
      std::lock_guard lock(mutex_);
      output_.append(buffer, static_cast<std::size_t>(got));
    }
  }

  int master_ = -1;
  int slave_ = -1;
  std::optional<std::string> savedTerm_;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string output_;
};

TEST_F(NcursesTerminal, PaintsCp437CellsAsUnicodeGlyphsInPcColours) {
  Open();
  EXPECT_TRUE(console->Interactive());
  video.Poke(1, 1, 0xC9, 0x1E);    // double top-left corner, yellow on blue
  video.Poke(1, 2, 0xCD, 0x1E);    // double horizontal
  video.Poke(2, 1, 0x03, 0x04);    // the heart of the control pictures
  video.Poke(25, 80, 0xDB, 0x07);  // full block in the last cell
  console->Present(video);
  EXPECT_TRUE(Received("\u2554\u2550"));
  EXPECT_TRUE(Received("\u2665"));
  EXPECT_TRUE(Received("\u2588"));
  // Yellow on blue: curses yellow (3) as the foreground, blue (4) behind.
  EXPECT_TRUE(Received("\x1b[33m"));
  EXPECT_TRUE(Received("\x1b[44m"));
  // No CP437 byte reaches the terminal as it stands.
  std::string output = Output();
  EXPECT_EQ(output.find('\xC9'), std::string::npos);
  EXPECT_EQ(output.find('\x03'), std::string::npos);
}

TEST_F(NcursesTerminal, RepaintsOnlyWhenTheVideoMemoryChanged) {
  Open();
  video.Poke(5, 10, 'Z', 0x07);
  console->Present(video);
  ASSERT_TRUE(Received("Z"));
  std::size_t before = Settled();
  console->Present(video);
  EXPECT_EQ(Settled(), before);
  video.Poke(5, 11, 0xB0, 0x07);  // light shade
  console->Present(video);
  EXPECT_TRUE(Received("\u2591", before));
}

TEST_F(NcursesTerminal, RingsTheBellOncePerNewBell) {
  Open();
  console->Present(video);
  std::size_t before = Settled();
  EXPECT_EQ(Output().find('\a'), std::string::npos);
  video.Bell();
  console->Present(video);
  EXPECT_TRUE(Received("\a", before));
  std::size_t after = Settled();
  console->Present(video);
  EXPECT_EQ(Settled(), after);
}

TEST_F(NcursesTerminal, KeysBecomePcKeyStrings) {
  Open();
  const char* f10 = tigetstr("kf10");
  const char* f3 = tigetstr("kf3");
  const char* home = tigetstr("khome");
  ASSERT_TRUE(f10 != nullptr && f10 != reinterpret_cast<char*>(-1));
  ASSERT_TRUE(f3 != nullptr && f3 != reinterpret_cast<char*>(-1));
  ASSERT_TRUE(home != nullptr && home != reinterpret_cast<char*>(-1));
  struct Case {
    std::string typed;
    std::string key;
  };
  const Case cases[] = {
      {"\x1b[A", std::string("\0\x48", 2)},  // Up, normal cursor mode
      {"\x1bOB", std::string("\0\x50", 2)},  // Down, application mode
      {"\x1b[D", std::string("\0\x4B", 2)},  // Left
      {"\x1b[C", std::string("\0\x4D", 2)},  // Right
      {home, std::string("\0\x47", 2)},
      {f3, std::string("\0\x3D", 2)},
      {f10, std::string("\0\x44", 2)},
      {"\x1bn", std::string("\0\x31", 2)},  // Alt-N
      {"\x1bX", std::string("\0\x2D", 2)},  // Alt-X (with Shift)
      {"\x1b", "\x1b"},                     // Esc alone
      {"a", "a"},
      {"\r", "\r"},
      {"\x7f", "\b"},
      {"\b", "\b"},
      {"\xc3\xa9", "\x82"},  // a typed e acute as its CP437 byte
  };
  for (const Case& c : cases) {
    std::optional<std::string> key = Key(c.typed);
    ASSERT_TRUE(key.has_value()) << testing::PrintToString(c.typed);
    EXPECT_EQ(*key, c.key) << testing::PrintToString(c.typed);
    EXPECT_FALSE(console->KeyWaiting()) << testing::PrintToString(c.typed);
  }
}

TEST_F(NcursesTerminal, SuspendGivesTheTerminalBackAndResumeRepaints) {
  Open();
  video.Poke(3, 3, 0xB2, 0x07);  // dark shade
  console->Present(video);
  ASSERT_TRUE(Received("\u2593"));
  EXPECT_EQ(SlaveModes().c_lflag & ECHO, 0u);

  console->Suspend();
  // The shell gets the terminal itself, in its ordinary modes.
  EXPECT_EQ(console->TerminalHandle().Descriptor(), Slave());
  EXPECT_NE(SlaveModes().c_lflag & ECHO, 0u);
  EXPECT_NE(SlaveModes().c_lflag & ICANON, 0u);
  std::size_t before = Settled();
  console->Present(video);  // nothing is drawn over the other program
  EXPECT_EQ(Settled(), before);

  console->Resume();
  EXPECT_EQ(SlaveModes().c_lflag & ECHO, 0u);
  EXPECT_TRUE(Received("\u2593", before));
}

TEST_F(NcursesTerminal, EndingTheConsoleRestoresTheTerminal) {
  termios before = SlaveModes();
  Open();
  EXPECT_EQ(SlaveModes().c_lflag & (ECHO | ICANON), 0u);
  console.reset();
  termios after = SlaveModes();
  EXPECT_EQ(after.c_lflag & (ECHO | ICANON), before.c_lflag & (ECHO | ICANON));
  EXPECT_EQ(after.c_iflag & ICRNL, before.c_iflag & ICRNL);
}

// The door paints on the terminal's own screen, so its last screen stays
// there when curses ends, painted once: the alternate screen curses enters
// as it starts is left again before the first paint, and never entered
// again. The cursor goes below the last row that holds text (that the
// status line's rows are blanked is seen on a real terminal, in the
// end-to-end tests of the sysop's screen).
TEST_F(NcursesTerminal, LastScreenStaysOnTheTerminalAfterTheEnd) {
  Open();
  video.Locate(3, 1);
  video.PrintLine("Returning you to DOS");
  video.Poke(5, 1, 0xC9, 0x1E);  // a double corner, as its glyph
  video.Poke(24, 1, '#', 0x70);  // the status line is not left
  console->Present(video);
  ASSERT_TRUE(Received("Returning you to DOS"));
  console.reset();
  std::size_t end = Settled();
  std::string output = Output().substr(0, end);
  std::size_t entered = output.rfind("\x1b[?1049h");
  ASSERT_NE(entered, std::string::npos) << "xterm's smcup is no longer sent";
  std::size_t left = output.find("\x1b[?1049l", entered);
  ASSERT_NE(left, std::string::npos) << output;
  std::size_t words = output.find("Returning you to DOS");
  EXPECT_GT(words, left) << output;
  EXPECT_EQ(output.rfind("Returning you to DOS"), words) << "painted again";
  EXPECT_NE(output.find("\u2554", words), std::string::npos) << output;
  // The cursor ends on row 6, below the corner on row 5.
  EXPECT_EQ(output.substr(output.size() - 6), "\x1b[6;1H") << output;
}

TEST_F(NcursesTerminal, ClosedTerminalNoLongerWakesTheDoor) {
  Open();
  ASSERT_TRUE(console->KeyHandle().Present());
  ASSERT_TRUE(console->TerminalHandle().Present());
  CloseTerminal();
  EXPECT_FALSE(console->KeyWaiting());
  EXPECT_FALSE(console->KeyHandle().Present());
  EXPECT_FALSE(console->TerminalHandle().Present());
  EXPECT_EQ(console->ReadKey(), "");
  video.Poke(1, 1, 'A', 0x07);
  console->Present(video);  // nowhere to paint, and no failure
}

TEST_F(NcursesTerminal, NoConsoleOnAnUnknownTerminalType) {
  setenv("TERM", "zembrol-no-such-terminal", 1);
  EXPECT_EQ(Make(), nullptr);
}

TEST(NcursesTerminalChoice, NoConsoleWithoutATerminal) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  EXPECT_EQ(dosio::MakeNcursesConsole(pipeFds[0], pipeFds[1]), nullptr);
  close(pipeFds[0]);
  close(pipeFds[1]);
}

}  // namespace

// The painter hands curses only what changed since its last paint; a real
// terminal emulator (a tmux pane) must show the video memory whole after
// every paint all the same: after scattered changes, a scroll, a cleared
// window, and a shell's turn that drew over the screen.
TEST(NcursesPainter, TerminalShowsTheVideoMemoryAfterEveryPaint) {
  if (!fakes::HaveTmux()) GTEST_SKIP() << fakes::MissingTool("tmux");
  fakes::ScratchFolder folder;
  fakes::TmuxPane pane{folder};
  pane.Start("sleep 120");
  int terminal = ::open(pane.Tty().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(terminal, 0);
  std::optional<std::string> savedTerm;
  if (const char* term = std::getenv("TERM")) savedTerm = term;
  setenv("TERM", "screen", 1);
  std::unique_ptr<dosio::LocalConsole> console =
      dosio::MakeNcursesConsole(terminal, terminal);
  ASSERT_NE(console, nullptr);

  dosio::VideoMemory video;
  std::mt19937 random(19);
  // The rows as the pane gives them: glyphs, trailing blanks left out.
  auto expected = [&] {
    fakes::TmuxPane::Screen rows;
    for (int row = 1; row <= dosio::kScreenRows; ++row) {
      std::string text;
      for (int column = 1; column <= dosio::kScreenColumns; ++column)
        text += static_cast<char>(video.At(row, column).character);
      text.erase(text.find_last_not_of(' ') + 1);
      rows.push_back(text);
    }
    return rows;
  };
  for (int round = 0; round < 24; ++round) {
    if (round % 8 == 3) {
      video.Locate(23, 1);
      video.PrintLine("a line that scrolls the screen up");
    } else if (round % 8 == 6) {
      video.ClearWindow();
    } else if (round == 12) {
      console->Suspend();
      ASSERT_EQ(::write(terminal, "\r\nover the screen\r\n", 19), 19);
      console->Resume();
    }
    for (int change = 0; change < 40; ++change)
      video.Poke(1 + static_cast<int>(random() % 25),
                 1 + static_cast<int>(random() % 80),
                 static_cast<std::uint8_t>('A' + random() % 26),
                 static_cast<std::uint8_t>(random() % 128));
    console->Present(video);
    fakes::TmuxPane::Screen want = expected();
    fakes::TmuxPane::Screen shown = pane.WaitFor(
        [&](const fakes::TmuxPane::Screen& rows) { return rows == want; },
        3000);
    ASSERT_EQ(shown, want) << "round " << round;
  }
  console.reset();
  ::close(terminal);
  if (savedTerm)
    setenv("TERM", savedTerm->c_str(), 1);
  else
    unsetenv("TERM");
}
