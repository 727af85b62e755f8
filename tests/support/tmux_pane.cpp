// SPDX-License-Identifier: MIT
// The tmux pane of tmux_pane.h.
#include "tmux_pane.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace fakes {
namespace {

using Clock = std::chrono::steady_clock;

// Drives a tmux server through shell commands and polls for what its pane shows. Start comes
// first; the later calls build on Tmux(), whose socket path leads them to this object's server.
// Keys go in through send-keys, and the screen comes back as the output of capture-pane. The
// pane's program runs on its own time, so WaitFor and WaitForFile look again at each interval
// until they succeed or time runs out.
constexpr auto kPollInterval = std::chrono::milliseconds(50);

// Runs a shell command; answers its standard output.
std::string Output(const std::string& command) {
  std::string out;
  // When the pipe cannot be opened the answer is "", the same as for a command that prints
  // nothing.
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
      out.append(buffer, got);
    ::pclose(pipe);
  }
  return out;
}

// Runs a shell command; answers its status.
int Shell(const std::string& command) { return ::system(command.c_str()); }

}  // namespace

bool HaveTmux() { return Shell("tmux -V >/dev/null 2>&1") == 0; }

std::string ShellQuoted(const std::string& text) {
  // A single quote cannot stand inside single quotes, so each one closes the word, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  std::string quoted = "'";
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

TmuxPane::TmuxPane(const ScratchFolder& folder)
    : socket_((folder.Path() / "tmux.sock").string()) {}

// The output is dropped because the server may have ended already with its command.
TmuxPane::~TmuxPane() { Shell(Tmux() + " kill-server >/dev/null 2>&1"); }

void TmuxPane::Start(const std::string& command) {
  Shell(Tmux() + " -f /dev/null new-session -d -x " + std::to_string(kColumns) +
        " -y " + std::to_string(kRows) + " " + ShellQuoted(command));
}

TmuxPane::Screen TmuxPane::Rows() const {
  std::istringstream text(Output(Tmux() + " capture-pane -p 2>/dev/null"));
  Screen rows;
  for (std::string row; std::getline(text, row);) rows.push_back(row);
  // Pads to 25 rows, also when nothing was captured, so that WaitForRow can index any row.
  rows.resize(kRows);
  return rows;
}

std::string TmuxPane::CaptureWithColours() const {
  return Output(Tmux() + " capture-pane -p -e -N 2>/dev/null");
}

std::pair<int, int> TmuxPane::Cursor() const {
  std::istringstream text(
      Output(Tmux() + " display -p '#{cursor_y} #{cursor_x}' 2>/dev/null"));
  int y = -1;
  int x = -1;
  if (!(text >> y >> x)) return {0, 0};
  // tmux counts from 0: "4 9" becomes (5, 10).
  return {y + 1, x + 1};
}

TmuxPane::Screen TmuxPane::WaitFor(
    const std::function<bool(const Screen&)>& shows, int timeoutMs) const {
  auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
  Screen rows;
  // Reads the rows at least once, even with a timeout of 0.
  do {
    rows = Rows();
    if (shows(rows)) return rows;
    std::this_thread::sleep_for(kPollInterval);
  } while (Clock::now() < until);
  return rows;
}

TmuxPane::Screen TmuxPane::WaitForRow(int row, const std::string& text,
                                      const std::string& unless,
                                      int timeoutMs) const {
  return WaitFor(
      [&](const Screen& rows) {
        const std::string& shown = rows[row - 1];
        // An empty `unless` has to be tested apart, as find would match it in every row.
        return shown.find(text) != std::string::npos &&
               (unless.empty() || shown.find(unless) == std::string::npos);
      },
      timeoutMs);
}

void TmuxPane::Enter() const { Shell(Tmux() + " send-keys Enter"); }

void TmuxPane::Press(const std::string& key) const {
  Shell(Tmux() + " send-keys " + ShellQuoted(key));
}

void TmuxPane::Type(const std::string& text) const {
  // -l sends the text as characters, so "Enter" is typed as a word, and -- lets it begin with a
  // dash.
  Shell(Tmux() + " send-keys -l -- " + ShellQuoted(text));
}

std::string TmuxPane::Tty() const {
  std::string tty = Output(Tmux() + " display -p '#{pane_tty}'");
  // Takes off the line end that the command prints, leaving the bare device path.
  while (!tty.empty() && (tty.back() == '\n' || tty.back() == '\r'))
    tty.pop_back();
  return tty;
}

void TmuxPane::SetWindowOption(const std::string& option,
                               const std::string& value) const {
  Shell(Tmux() + " set-option -w " + ShellQuoted(option) + " " +
        ShellQuoted(value));
}

std::string TmuxPane::Tmux() const { return "tmux -S " + ShellQuoted(socket_); }

std::string WaitForFile(const ScratchFolder& folder, const std::string& name,
                        int timeoutMs) {
  auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < until) {
    if (folder.Exists(name)) {
      std::string text = folder.Read(name);
      // A file still being written may lack its last line end; it is read again on the next round.
      if (!text.empty() && text.back() == '\n') return text;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  return "";
}

}  // namespace fakes
