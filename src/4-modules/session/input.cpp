// SPDX-License-Identifier: MIT
// GetInput: the kit's one way of reading what the caller or the sysop types.
// Each pass runs the time checks, watches the carrier, takes at most one
// byte from the caller and one key from the local keyboard, edits and echoes
// the line, wraps words at column 80 and acts on the sysop's keys. A pass
// that found nothing to read sleeps until the next clock second or the next
// byte or key, so an idle door costs next to no CPU while every timing keeps
// its second.
//
// A call keeps its own state (wrapped lines, start column, refresh latch) on
// its stack frame, so the chat can run GetInput from inside a call's F10.
#include "session/input.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "display/send_text.h"
#include "display/status_line.h"
#include "dosio/console.h"
#include "dosio/routines.h"
#include "dosio/video.h"
#include "registry/drop_files.h"
#include "session/chat.h"
#include "session/end_door.h"
#include "session/time_watch.h"
#include "tarvel/carrier_watch.h"
#include "tarvel/door.h"
#include "tarvel/door_clock.h"
#include "tarvel/errors.h"

namespace session {
namespace {

using display::SendText;
using display::ShowStatusLine;

constexpr char kBackspace = 8;
constexpr char kEnter = 13;
constexpr int kEscCode = 27;
constexpr int kLastColumn = 80;

// The state of one GetInput call.
struct Call {
  const InputOptions& options;
  // What word wrap moved off earlier screen lines, each ending with the
  // blank at which it was cut. The list grows as far as the typing goes
  // (an unlimited chat line may wrap more than 20 times): every wrapped
  // line can be backspaced into again and the result is never cut short.
  std::vector<std::string> wrapped{};
  std::size_t wrappedLength = 0;
  int startColumn = 1;
  bool refreshLatch = false;
  bool noLineEnd = false;
};

// What the pass does after a sysop key.
enum class KeyOutcome { kGoOn, kReturn };

constexpr std::int16_t ExtendedCode(char scanCode) {
  return static_cast<std::int16_t>(scanCode << 8);
}

// A flag of the door-state record toggled: -1 becomes 0, anything else -1.
void Toggle(std::int16_t& flag) { flag = flag == -1 ? 0 : -1; }

// Home: the help page in or out, its last row built from the key table.
void ToggleHelpPage(tarvel::Door& door);

// The flags of F3, F4 and F7: toggled, then the help page is shown fresh.
void ToggleAndShowHelp(tarvel::Door& door, std::int16_t& flag) {
  Toggle(flag);
  door.state.HelpPageShown = 0;
  ToggleHelpPage(door);
}

// Alt-N and Alt-X: only the formats that carry the sysop's next-call mark
// take it; the status line is drawn again whatever the format.
void ToggleSysopNext(tarvel::Door& door, const char* mark) {
  tarvel::DoorState& s = door.state;
  if (registry::CarriesNextCallMark(s.DropFileKind))
    s.SysopNextFlag = s.SysopNextFlag == mark ? " " : mark;
  if (s.LocalDisplay == -1) ShowStatusLine(door);
}

void FillStatusRows(dosio::VideoMemory& video) {
  int attribute = 0;
  dosio::MakeAttribute(0, 7, attribute);
  for (int row = 24; row <= 25; ++row)
    for (int column = 1; column <= dosio::kScreenColumns; ++column)
      video.Poke(row, column, ' ', static_cast<std::uint8_t>(attribute));
}

// F9: the local screen on or off; the caller sees nothing of either.
void ToggleLocalDisplay(tarvel::Door& door) {
  tarvel::DoorState& s = door.state;
  dosio::VideoMemory& video = door.pc.video;
  if (s.LocalDisplay == 0) {
    s.LocalDisplay = -1;
    video.SetWindow(1, 25);
    FillStatusRows(video);
    video.SetColour(7, 0);
    video.SetWindow(1, dosio::kWindowRows);
    video.Locate(1, 1);
    video.SetCursorVisible(true);
    ShowStatusLine(door);
  } else {
    s.LocalDisplay = 0;
    video.SetWindow(1, 25);
    video.SetColour(7, 0);
    video.Locate(1, 1);
    video.SetCursorVisible(false);
    video.ClearWindow();
  }
}

struct SysopKey {
  std::int16_t code;
  KeyOutcome (*act)(tarvel::Door&);
  // What the help page's last row shows for the key (nothing for a key
  // without a label), and the flag shown after it as [Y] or [N].
  std::string_view label = {};
  std::int16_t tarvel::DoorState::*mark = nullptr;
};

// The sysop's keys, which only the local keyboard can give.
constexpr SysopKey kSysopKeys[] = {
    {ExtendedCode(dosio::scan::kUp),
     [](tarvel::Door& door) {
       door.state.TimeAdjustMinutes -= 5;  // five minutes more
       ShowStatusLine(door);
       return KeyOutcome::kGoOn;
     }},
    {ExtendedCode(dosio::scan::kDown),
     [](tarvel::Door& door) {
       door.state.TimeAdjustMinutes += 5;  // five minutes less
       ShowStatusLine(door);
       return KeyOutcome::kGoOn;
     }},
    {ExtendedCode(dosio::scan::kLeft),
     [](tarvel::Door& door) {
       door.state.SecurityLevel -= 1;
       ShowStatusLine(door);
       return KeyOutcome::kGoOn;
     }},
    {ExtendedCode(dosio::scan::kRight),
     [](tarvel::Door& door) {
       door.state.SecurityLevel += 1;
       ShowStatusLine(door);
       return KeyOutcome::kGoOn;
     }},
    {ExtendedCode(dosio::scan::kHome),
     [](tarvel::Door& door) {
       ToggleHelpPage(door);
       return KeyOutcome::kGoOn;
     }},
    {ExtendedCode(dosio::scan::kF3),
     [](tarvel::Door& door) {
       ToggleAndShowHelp(door, door.state.PrinterOn);
       return KeyOutcome::kGoOn;
     },
     "F3=Print", &tarvel::DoorState::PrinterOn},
    {ExtendedCode(dosio::scan::kF4),
     [](tarvel::Door& door) {
       ToggleAndShowHelp(door, door.state.PageBell);
       return KeyOutcome::kGoOn;
     },
     "F4=Page", &tarvel::DoorState::PageBell},
    {ExtendedCode(dosio::scan::kF5),
     [](tarvel::Door& door) {
       SysopShell(door);
       return KeyOutcome::kGoOn;
     },
     "F5=Shell"},
    {ExtendedCode(dosio::scan::kF7),
     [](tarvel::Door& door) {
       ToggleAndShowHelp(door, door.state.CallerAlarm);
       return KeyOutcome::kGoOn;
     },
     "F7=Alarm", &tarvel::DoorState::CallerAlarm},
    {ExtendedCode(dosio::scan::kF8),
     [](tarvel::Door& door) -> KeyOutcome { EndDoor(door, "Y"); }, "F8=Dump"},
    {ExtendedCode(dosio::scan::kF9),
     [](tarvel::Door& door) {
       ToggleLocalDisplay(door);
       return KeyOutcome::kGoOn;
     },
     "F9=Display"},
    {ExtendedCode(dosio::scan::kF10),
     [](tarvel::Door& door) {
       if (door.state.ChatActive == 0) SysopChat(door);
       return KeyOutcome::kGoOn;
     },
     "F10=Chat"},
    {ExtendedCode(dosio::scan::kAltX),
     [](tarvel::Door& door) {
       ToggleSysopNext(door, "X");
       return KeyOutcome::kGoOn;
     }},
    {ExtendedCode(dosio::scan::kAltN),
     [](tarvel::Door& door) {
       ToggleSysopNext(door, "N");
       return KeyOutcome::kGoOn;
     }},
    {kEscCode,
     [](tarvel::Door& door) {
       // Only the sysop's Esc ends a chat line; outside a chat it is nothing.
       if (door.state.ChatActive != 1) return KeyOutcome::kGoOn;
       door.state.InputText = door.state.EscChar;
       return KeyOutcome::kReturn;
     }},
};

// The help page's last row: each key that has a label, with its flag.
std::string FunctionKeyLine(const tarvel::DoorState& s) {
  std::string line;
  for (const SysopKey& key : kSysopKeys) {
    if (key.label.empty()) continue;
    line += "  ";
    line += key.label;
    if (key.mark != nullptr) line += s.*key.mark == -1 ? "[Y]" : "[N]";
  }
  return line;
}

void ToggleHelpPage(tarvel::Door& door) {
  display::ToggleSysopHelp(door, FunctionKeyLine(door.state));
}

KeyOutcome ApplySysopKey(tarvel::Door& door) {
  for (const SysopKey& key : kSysopKeys)
    if (key.code == door.state.LastKeyCode) return key.act(door);
  return KeyOutcome::kGoOn;
}

std::size_t InputLength(tarvel::Door& door, const Call& call) {
  return door.state.InputText.size() + call.wrappedLength;
}

// The character just typed reached column 80: the words after the last
// blank move to the next line, and the line up to the blank is kept.
// `endColumn` is the column after the character as if the line went on
// past 80; the kit's own column stops at 80, and a character typed into
// column 80 itself must be blanked with the rest of the moved word.
void WrapWord(tarvel::Door& door, Call& call, int endColumn) {
  tarvel::DoorState& s = door.state;
  std::size_t blank = s.InputText.rfind(' ');
  if (blank == std::string::npos) return;  // the next ones land on column 80
  std::size_t cut = blank + 1;
  std::string tail = s.InputText.substr(cut);
  call.wrapped.push_back(s.InputText.substr(0, cut));
  call.wrappedLength += cut;
  s.CursorColumn = static_cast<std::int16_t>(
      endColumn - static_cast<int>(s.InputText.size()) + static_cast<int>(cut));
  const InputOptions& o = call.options;
  s.LiteralOutput = 1;
  SendText(door, std::string(tail.size(), ' '),
           {.foreground = o.foreground,
            .background = o.background,
            .row = s.CursorRow,
            .column = s.CursorColumn,
            .lineEnd = 1});
  s.LiteralOutput = 1;
  SendText(door, tail,
           {.foreground = o.foreground,
            .background = o.background,
            .row = s.CursorRow,
            .column = s.CursorColumn});
  s.InputText = tail;
}

void Backspace(tarvel::Door& door, Call& call) {
  tarvel::DoorState& s = door.state;
  if (!s.InputText.empty()) {
    if (s.LocalDisplay == -1) {
      int row = 0, column = 0;
      dosio::BackspaceCursor(door.pc, row, column);
      s.CursorRow = static_cast<std::int16_t>(row);
      s.CursorColumn = static_cast<std::int16_t>(column);
    } else if (s.CursorColumn > 1) {
      --s.CursorColumn;
    } else if (s.CursorRow > 1) {
      --s.CursorRow;
      s.CursorColumn = kLastColumn;
    }
    if (s.LocalMode == 0)
      tarvel::SerialSend(door,
                         std::string(1, kBackspace) + s.SpaceChar + kBackspace);
    s.InputText.pop_back();
    door.pc.video.Locate(s.CursorRow, s.CursorColumn);
    door.pc.video.SetCursorVisible(true);
  }
  if (s.InputText.empty() && !call.wrapped.empty()) {
    // The line above comes back with its closing blank; nothing is erased.
    s.InputText = call.wrapped.back();
    int column = static_cast<int>(s.InputText.size()) +
                 (call.wrapped.size() == 1 ? call.startColumn : 1);
    s.CursorColumn = static_cast<std::int16_t>(column);
    s.CursorRow = static_cast<std::int16_t>(s.CursorRow - 1);
    SendText(door, "",
             {.foreground = 15, .row = s.CursorRow, .column = s.CursorColumn});
    call.wrappedLength -= call.wrapped.back().size();
    call.wrapped.pop_back();
  }
}

enum class Accepted { kTaken, kRefused, kFull };

Accepted AcceptCharacter(tarvel::Door& door, Call& call, char character) {
  tarvel::DoorState& s = door.state;
  const InputOptions& o = call.options;
  s.LastActivitySeconds = tarvel::SecondsSinceMidnight(door.runClock);
  s.LiteralOutput = 1;
  if (o.maxLength > 0 && o.returnWhenFull == 0 &&
      InputLength(door, call) >= static_cast<std::size_t>(o.maxLength)) {
    SendText(door, "", {.foreground = 15, .bell = 1});
    return Accepted::kRefused;
  }
  int endColumn = s.CursorColumn;
  if (o.echo == 1) {
    endColumn = std::clamp<int>(s.CursorColumn, 1, kLastColumn) + 1;
    SendText(door, std::string(1, character),
             {.foreground = o.foreground, .background = o.background});
  }
  s.LiteralOutput = 0;
  s.InputText += character;
  if (s.CursorColumn >= kLastColumn) WrapWord(door, call, endColumn);
  if (o.maxLength > 0 && o.returnWhenFull == 1 &&
      InputLength(door, call) >= static_cast<std::size_t>(o.maxLength))
    return Accepted::kFull;
  return Accepted::kTaken;
}

// Enter or a full input: the line end, then the wrapped lines and the text
// of the last line joined into InputText.
void Finish(tarvel::Door& door, Call& call) {
  tarvel::DoorState& s = door.state;
  if (!call.noLineEnd) display::SendNewLines(door, 1);
  std::string joined;
  for (const std::string& line : call.wrapped) joined += line;
  s.InputText = joined + s.InputText;
}

bool TimedOut(const tarvel::RunClock& clock, const Call& call,
              std::int32_t startSecond) {
  std::int64_t limit = std::llabs(call.options.timeoutSeconds);
  if (limit == 0) return false;
  return tarvel::ElapsedSeconds(startSecond,
                                tarvel::SecondsSinceMidnight(clock)) > limit;
}

void RunInput(tarvel::Door& door, const InputOptions& options) {
  tarvel::DoorState& s = door.state;
  Call call{.options = options};
  // The prompts set the one-shot NoInputLineEnd just before they call; the
  // call takes it at once, so an input run from inside this one (the chat
  // under F10) neither uses it up nor is changed by it.
  call.noLineEnd = s.NoInputLineEnd == 1;
  if (call.noLineEnd) s.NoInputLineEnd = 0;

  s.InputText = "";
  std::int32_t startSecond = tarvel::SecondsSinceMidnight(door.runClock);
  s.LastActivitySeconds = startSecond;
  SendText(door, options.prompt,
           {.foreground = options.promptForeground,
            .background = options.promptBackground,
            .row = options.promptRow,
            .column = options.promptColumn,
            .colourCodes = 1});
  // Typing starts where the prompt ended, so a wrapped first line taken back
  // by backspace puts the cursor after its own text.
  call.startColumn = s.CursorColumn;

  for (;;) {
    CheckTimeLimits(door);

    std::int32_t now = tarvel::SecondsSinceMidnight(door.runClock);
    if (now % 30 == 0) {
      if (!call.refreshLatch) {
        ShowStatusLine(door);
        call.refreshLatch = true;
      }
    } else {
      call.refreshLatch = false;
    }

    if (s.LocalMode == 0 && tarvel::SerialCarrierLost(door) != 0)
      HandleCarrierLoss(door);
    if (s.LocalMode != 0) tarvel::TakeHangUp(door);

    // The caller's byte (0 when none came) and the sysop's key ("" when none).
    int received = s.LocalMode == 0 ? tarvel::ReadCallerKey(door) : -1;
    std::string key = door.pc.console.ReadKey();
    int keyCode = key.empty() ? -1 : static_cast<unsigned char>(key[0]);

    if (received == kBackspace || keyCode == kBackspace) {
      Backspace(door, call);
    } else if (received == kEnter || keyCode == kEnter) {
      Finish(door, call);
      return;
    } else if (received >= 32 || keyCode >= 32) {
      if (received < 128 && keyCode < 128) {
        char character = keyCode >= 32 ? key[0] : static_cast<char>(received);
        if (AcceptCharacter(door, call, character) == Accepted::kFull) {
          Finish(door, call);
          return;
        }
      }
    }

    if (!key.empty()) {
      s.LastActivitySeconds = tarvel::SecondsSinceMidnight(door.runClock);
      TranslateKey(door, key);
      if (ApplySysopKey(door) == KeyOutcome::kReturn) return;
    }

    if (TimedOut(door.runClock, call, startSecond)) {
      s.InputText = "-1";
      return;
    }

    // Bytes or keys that came together are taken one per pass with no wait
    // between them; only a pass that found nothing sleeps.
    bool gotSomething = !key.empty() || received > 0;
    if (!gotSomething && !door.pc.console.KeyWaiting() &&
        (s.LocalMode != 0 || tarvel::CallerKeyWaiting(door) == 0))
      tarvel::WaitForActivity(door);
  }
}

}  // namespace

void GetInput(tarvel::Door& door, const InputOptions& options) {
  tarvel::UnderTrap(door, tarvel::Module::kTarvel,
                    [&] { RunInput(door, options); });
}

void TranslateKey(tarvel::Door& door, const std::string& key) {
  // The first two characters as a little-endian 16-bit number.
  unsigned low = key.size() > 0 ? static_cast<unsigned char>(key[0]) : 0;
  unsigned high = key.size() > 1 ? static_cast<unsigned char>(key[1]) : 0;
  door.state.LastKeyCode = static_cast<std::int16_t>(low | high << 8);
}

}  // namespace session
