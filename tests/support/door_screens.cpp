// SPDX-License-Identifier: MIT
// The door's screens of door_screens.h.
#include "door_screens.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "dosio/cons.h"
#include "dosio/video.h"
#include "fixtures.h"
#include "links.h"
#include "run_door.h"
#include "tmux_pane.h"
#include "tools.h"

namespace fakes {
namespace {

using Clock = std::chrono::steady_clock;

// How long each screen may take to come: the plain caller's includes the
// two seconds the door waits for an answer to its cursor request.
constexpr int kScreenWaitMs = 20000;
// A screen is whole once nothing more has changed on it for this long: the
// door waits at its prompt and sends nothing until a key comes.
constexpr int kSettledMs = 300;
constexpr auto kPollInterval = std::chrono::milliseconds(50);

// The first page's prompt of the denial screen.
constexpr std::string_view kPagePrompt =
    "Press (ENTER) to Continue or (E) to Exit";
// The status line's and the help page's last words on row 25.
constexpr std::string_view kStatusLineEnd = "HOME=Help";
constexpr std::string_view kHelpPageEnd = "F10=Chat";

bool RowHolds(const ScreenCells& cells, int row, std::string_view text) {
  return RowText(cells, row).find(text) != std::string::npos;
}

std::string Shown(const ScreenCells& cells) {
  std::string shown;
  for (int row = 1; row <= dosio::kScreenRows; ++row)
    shown += RowText(cells, row) + "\n";
  return shown;
}

// The caller's terminal on the caller's side of the link, 80 x 25 cells.
// A BBS terminal takes what the door sends through the DOS ANSI driver and
// answers the cursor-position request with where its cursor stands. A
// plain one knows no ANSI: it shows each character, acts on CR, LF, BS,
// BEL, TAB and the form feed (a clear screen) and passes over every other
// control byte, ESC and DEL included, so the rest of a sequence shows as
// text.
class LinkTerminal {
 public:
  enum class Kind { kAnsi, kPlain };
  LinkTerminal(int fd, Kind kind) : fd_(fd), kind_(kind) {}

  // Shows what the door sends until the screen satisfies `shows` and
  // nothing more has come for kSettledMs; false when the time ran out or
  // the line ended before.
  bool ShowUntil(const std::function<bool(const ScreenCells&)>& shows,
                 int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool shown = false;
    while (Clock::now() < deadline) {
      bool got =
          Read(shown ? kSettledMs : static_cast<int>(kPollInterval.count()));
      if (shown && !got) return true;
      if (ended_) return false;
      shown = shows(screen_.Cells());
    }
    return false;
  }

  ScreenCells Cells() const { return screen_.Cells(); }

  void Type(std::string_view bytes) const {
    while (!bytes.empty()) {
      ssize_t put = ::write(fd_, bytes.data(), bytes.size());
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(put));
    }
  }

 private:
  // Reads what arrives within `ms` and shows it; answers whether any came.
  bool Read(int ms) {
    pollfd polled{fd_, POLLIN, 0};
    if (::poll(&polled, 1, ms) <= 0) return false;
    char buffer[4096];
    ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got <= 0) {
      if (got == 0 || errno != EINTR) ended_ = true;
      return false;
    }
    Show(std::string_view(buffer, static_cast<std::size_t>(got)));
    return true;
  }

  void Show(std::string_view bytes) {
    if (kind_ == Kind::kPlain) {
      ShowPlain(bytes);
      return;
    }
    std::string data = held_ + std::string(bytes);
    held_.clear();
    std::string_view rest = data;
    for (std::size_t at; (at = rest.find(kCursorRequest)) != rest.npos;) {
      cons_.Write(rest.substr(0, at));
      Type("\x1b[" + std::to_string(screen_.CursorRow()) + ";" +
           std::to_string(screen_.CursorColumn()) + "R");
      rest.remove_prefix(at + kCursorRequest.size());
    }
    // The start of a request that the next read completes waits for it.
    for (std::size_t length = std::min(rest.size(), kCursorRequest.size() - 1);
         length > 0; --length)
      if (kCursorRequest.compare(0, length,
                                 rest.substr(rest.size() - length)) == 0) {
        held_ = std::string(rest.substr(rest.size() - length));
        rest.remove_suffix(length);
        break;
      }
    cons_.Write(rest);
  }

  void ShowPlain(std::string_view bytes) {
    constexpr std::string_view kActing = "\r\n\b\a\t";
    for (char byte : bytes) {
      if (byte == '\f') {
        screen_.ClearWindow();
      } else if ((static_cast<unsigned char>(byte) >= 0x20 && byte != 0x7F) ||
                 kActing.find(byte) != kActing.npos) {
        screen_.Print(std::string_view(&byte, 1));
      }
    }
  }

  int fd_;
  Kind kind_;
  bool ended_ = false;
  std::string held_;
  dosio::VideoMemory screen_;
  dosio::ConsDevice cons_{screen_};
};

// The pane's cells once `shows` holds for them and they stayed the same for
// kSettledMs; throws, naming `name`, when that did not come in time.
ScreenCells SettledPane(const TmuxPane& pane, const std::string& name,
                        const std::function<bool(const ScreenCells&)>& shows) {
  auto deadline = Clock::now() + std::chrono::milliseconds(kScreenWaitMs);
  std::string last;
  auto lastChange = Clock::now();
  ScreenCells cells{};
  while (Clock::now() < deadline) {
    std::string capture = pane.CaptureWithColours();
    if (capture != last) {
      last = capture;
      lastChange = Clock::now();
      cells = CellsFromTmuxCapture(capture);
    } else if (shows(cells) && Clock::now() - lastChange >=
                                   std::chrono::milliseconds(kSettledMs)) {
      return cells;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  throw std::runtime_error(name + ": the sysop's screen did not come; it " +
                           "showed:\n" + Shown(cells));
}

// The example node in `folder`, the door started on it with its caller on
// `link` and the sysop's terminal `console` ("none" for none).
DoorLaunch ExampleLaunch(Link& link, const std::string& console,
                         const DoorScreensOptions& options) {
  DoorLaunch launch;
  launch.arguments = {"ZEMBROL.CFG"};
  link.Prepare(launch);
  launch.environment["TARVEL_CONSOLE"] = console;
  launch.environment["TERM"] = "screen";
  launch.environment["TZ"] = "UTC";
  if (!options.clockStart.empty()) {
    std::string faketime = ProgramPath("faketime");
    if (faketime.empty()) throw std::runtime_error(MissingTool("faketime"));
    launch.program = faketime;
    launch.arguments.insert(launch.arguments.begin(),
                            {options.clockStart, ZembrolBinary()});
    // The door's steady clock stays the machine's: only the time of day
    // starts where it is told.
    launch.environment["FAKETIME_DONT_FAKE_MONOTONIC"] = "1";
  }
  return launch;
}

// The caller leaves the denial screen at its prompt; the door ends.
void Leave(LinkTerminal& caller, DoorProcess& door, const std::string& name) {
  caller.Type("E\r");
  int code = door.Wait(kScreenWaitMs);
  if (code != 0)
    throw std::runtime_error(name + ": the door ended with " +
                             std::to_string(code) + ", not 0");
}

// The first page's prompt shows: on row 23 where the door places it (an
// ANSI caller's screen and the sysop's), below the page on a plain one.
bool AtPagePrompt(const ScreenCells& cells) {
  for (int row = 1; row <= dosio::kWindowRows; ++row)
    if (RowHolds(cells, row, kPagePrompt)) return true;
  return false;
}

}  // namespace

std::vector<DoorScreen> CaptureDoorScreens(const DoorScreensOptions& options) {
  std::vector<DoorScreen> screens;
  {
    ScratchFolder folder;
    folder.CopyExample();
    TmuxPane pane{folder};
    pane.Start("sleep 600");
    StdioPty link;
    DoorProcess door(folder.Path(), ExampleLaunch(link, pane.Tty(), options));
    if (!door.Started()) throw std::runtime_error("the door did not start");
    link.Connect();
    LinkTerminal caller(link.CallerFd(), LinkTerminal::Kind::kAnsi);
    if (!caller.ShowUntil(AtPagePrompt, kScreenWaitMs))
      throw std::runtime_error(
          "caller-ansi: the denial screen did not come; "
          "the caller saw:\n" +
          Shown(caller.Cells()));
    screens.push_back({"caller-ansi", caller.Cells()});
    screens.push_back(
        {"sysop-status", SettledPane(pane, "sysop-status", [](auto& cells) {
           return AtPagePrompt(cells) && RowHolds(cells, 25, kStatusLineEnd);
         })});
    pane.Press("Home");
    screens.push_back(
        {"sysop-help", SettledPane(pane, "sysop-help", [](auto& cells) {
           return AtPagePrompt(cells) && RowHolds(cells, 25, kHelpPageEnd);
         })});
    Leave(caller, door, "sysop-help");
  }
  {
    ScratchFolder folder;
    folder.CopyExample();
    // The BBS knows the caller's terminal for a plain one (line 20: no
    // graphics).
    folder.Write("DOOR.SYS", WithLines(folder.Read("DOOR.SYS"), {{20, "NG"}}));
    StdioPty link;
    DoorProcess door(folder.Path(), ExampleLaunch(link, "none", options));
    if (!door.Started()) throw std::runtime_error("the door did not start");
    link.Connect();
    LinkTerminal caller(link.CallerFd(), LinkTerminal::Kind::kPlain);
    if (!caller.ShowUntil(AtPagePrompt, kScreenWaitMs))
      throw std::runtime_error(
          "caller-plain: the denial screen did not "
          "come; the caller saw:\n" +
          Shown(caller.Cells()));
    screens.push_back({"caller-plain", caller.Cells()});
    Leave(caller, door, "caller-plain");
  }
  return screens;
}

}  // namespace fakes
