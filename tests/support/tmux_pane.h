// SPDX-License-Identifier: MIT
// A real terminal emulator for end-to-end tests: one tmux server of the
// test's own, with one 80 x 25 pane. The pane is the caller's terminal (the
// door runs in it with its link on standard input and output) or the
// sysop's (TARVEL_CONSOLE names the pane's terminal). The test reads the
// pane's screen back as text and types into it as a person at it would.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "run_door.h"

namespace fakes {

// Whether tmux can be run here.
bool HaveTmux();

// `text` as one word for the shell.
std::string ShellQuoted(const std::string& text);

class TmuxPane {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  // Rows 1 to 25 of the pane, each at index row - 1.
  using Screen = std::vector<std::string>;

  // The server's socket is in `folder`, which must outlive the pane; no
  // configuration file is read. The server is killed with the object.
  explicit TmuxPane(const ScratchFolder& folder);
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // Starts the server with one pane running this shell command; the pane
  // and the server end with it.
  void Start(const std::string& command);
  // The pane's rows as text, without their trailing blanks (tmux gives them
  // so); all empty when the pane has gone.
  Screen Rows() const;
  // The pane's rows with their colours: each row's 80 cells as UTF-8, SGR
  // sequences where the colours change (capture-pane -e -N); "" when the
  // pane has gone.
  std::string CaptureWithColours() const;
  // The cursor's row and column, counted from 1; (0, 0) when the pane has
  // gone.
  std::pair<int, int> Cursor() const;
  // Waits until the rows satisfy `shows`; answers the rows then, or the last
  // rows read when `timeoutMs` passed first.
  Screen WaitFor(const std::function<bool(const Screen&)>& shows,
                 int timeoutMs = 15000) const;
  // Waits until row `row` (1 to 25) holds `text` and not `unless`.
  Screen WaitForRow(int row, const std::string& text,
                    const std::string& unless = "",
                    int timeoutMs = 15000) const;
  // The Enter key.
  void Enter() const;
  // A key by its tmux name ("Home", "F3").
  void Press(const std::string& key) const;
  // Types `text` key by key as it stands (no key names).
  void Type(const std::string& text) const;
  // The terminal device of the pane.
  std::string Tty() const;
  // Sets a window option of the pane's window (alternate-screen off, say:
  // the pane then ignores a program's switch to an alternate screen).
  void SetWindowOption(const std::string& option,
                       const std::string& value) const;

 private:
  std::string Tmux() const;
  std::string socket_;
};

// Waits for a file of one or more whole lines that the pane's shell writes
// (the door's exit code when it has ended, say); its text, or "" when it
// was not there within `timeoutMs`.
std::string WaitForFile(const ScratchFolder& folder, const std::string& name,
                        int timeoutMs = 15000);

}  // namespace fakes
