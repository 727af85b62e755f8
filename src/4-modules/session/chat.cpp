// SPDX-License-Identifier: MIT
// The sysop chat, opened by F10 from inside any GetInput. Sysop and caller
// type into the same lines on a cleared screen; what they type is not kept.
// Only the sysop's Esc ends the chat (GetInput hands it back as EscChar).
// The caller gets the chat's minutes back, sees the screen as it was, and
// the interrupted input goes on with its text and cursor.
//
// The sysop sees the chat even with the local display off: the display is
// on for the chat and put back as it was at its end.
#include "session/chat.h"

#include <string>

#include "display/send_text.h"
#include "display/status_line.h"
#include "session/input.h"
#include "session/interrupted_input.h"
#include "session/prompts.h"
#include "tarvel/door.h"
#include "tarvel/door_clock.h"
#include "tarvel/errors.h"

namespace session {
namespace {

// The chat's typing starts below its opening notice and an empty row.
constexpr int kFirstChatRow = 3;

// "Sysop CHAT active at hh:mm" and its closing twin, at the kit's cursor.
void SendChatNotice(tarvel::Door& door, const std::string& notice) {
  display::SendText(door, notice + tarvel::ClockHhMm(door.pc.clock),
                    {.foreground = 15,
                     .row = door.state.CursorRow,
                     .column = door.state.CursorColumn,
                     .lineEnd = 1});
}

// One chat line: no limit, no time-out, typed text echoed in light green
// after an empty prompt (the input's defaults), ended by Enter from either
// side or by the sysop's Esc.
void TakeChatLine(tarvel::Door& door) { GetInput(door, {.returnWhenFull = 1}); }

}  // namespace

void SysopChat(tarvel::Door& door) {
  tarvel::UnderTrap(door, tarvel::Module::kTarvel, [&] {
    tarvel::DoorState& s = door.state;
    dosio::VideoMemory& video = door.pc.video;

    std::int16_t savedLocalDisplay = s.LocalDisplay;
    s.LocalDisplay = -1;
    InterruptedInput interrupted;
    SaveInterruptedInput(door, interrupted);

    display::ClearScreen(door);
    SendChatNotice(door, "Sysop CHAT active at ");
    int startMinute = tarvel::ClockMinute(door.runClock);
    s.ChatActive = 1;
    s.CursorRow = kFirstChatRow;
    s.CursorColumn = 1;
    video.Locate(s.CursorRow, s.CursorColumn);

    while (s.InputText != s.EscChar) {
      TakeChatLine(door);
      video.Locate(s.CursorRow, s.CursorColumn);
    }
    s.InputText = "";

    display::SendNewLines(door, 2);
    SendChatNotice(door, "Sysop CHAT ended at ");
    s.TimeAdjustMinutes = static_cast<std::int16_t>(
        s.TimeAdjustMinutes -
        tarvel::ElapsedMinutes(startMinute,
                               tarvel::ClockMinute(door.runClock)));
    display::ShowStatusLine(door);

    s.ChatActive = 0;
    s.LocalDisplay = savedLocalDisplay;
    if (savedLocalDisplay == 0) {
      video.SetColour(7, 0);
      video.SetWindow(1, dosio::kScreenRows);
      video.ClearWindow();
    }

    session::WaitForEnter(door);
    ResumeInterruptedInput(door, interrupted);
  });
}

}  // namespace session
