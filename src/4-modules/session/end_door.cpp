// SPDX-License-Identifier: MIT
// EndDoor and the carrier-loss handler.
#include "session/end_door.h"

#include <cmath>

#include "display/send_text.h"
#include "dosio/routines.h"
#include "registry/drop_files.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"
#include "tarvel/report_error.h"
#include "tarvel/text.h"

namespace session {
namespace {

using display::SendText;
using display::TextOptions;

// The blanks that centre a farewell line when the door centres it itself:
// (80 - L) / 2 rounded, halves to even, L measured on `measured` cut to 78.
std::string FarewellIndent(const std::string& measured) {
  double length =
      static_cast<double>(std::min<std::size_t>(measured.size(), 78));
  // A 27-character line gives 26.5 and so 26 blanks; a 25-character one gives 27.5 and so 28.
  int indent = static_cast<int>(tarvel::RoundHalfEven((80 - length) / 2));
  // With the length cut at 78 the indent is at least 1, so the max only guards the cast to an
  // unsigned count.
  return std::string(static_cast<std::size_t>(std::max(indent, 0)), ' ');
}

// The ^ and | in `text` are colour marks that take no column on the screen, so the width comes
// from `measured`, the same words without them. Only the plain-mode branch uses it.
void SendFarewellLine(tarvel::Door& door, const std::string& text,
                      const std::string& measured, int foreground,
                      int lineEnd) {
  TextOptions options{
      .foreground = foreground, .lineEnd = lineEnd, .colourCodes = 1};
  if (door.state.AnsiMode == -1) {
    options.centre = 1;
    SendText(door, text, options);
  } else {
    SendText(door, FarewellIndent(measured) + text, options);
  }
}

void ShowFarewell(tarvel::Door& door) {
  tarvel::DoorState& s = door.state;
  display::SendNewLines(door, 1);
  SendFarewellLine(door, "Thank you for using ^" + s.ProgramName + "^",
                   "Thank YOU FOR USING " + s.ProgramName, 14, 1);
  display::SendNewLines(door, 1);
  // Blanks around the name would count in the measured width and push the line off centre.
  std::string bbs = tarvel::Trim(s.BbsName);
  // Line end 0 keeps this line open; the blank sent after it closes it.
  SendFarewellLine(door, "Please wait while |" + bbs + "| reloads.",
                   "PLEASE WAIT WHILE " + bbs + " RELOADS.", 11, 0);
  SendText(door, " ", {.foreground = 15, .lineEnd = 1});
}

// Drawn on the local screen only, and held there four seconds before the exit goes on.
void ShowWriteError(dosio::Platform& pc) {
  dosio::VideoMemory& video = pc.video;
  video.Bell();
  video.SetColour(7, 0);
  video.ClearWindow();
  tarvel::DrawErrorBanner(pc);
  video.Print("Error writing System File!!");
  dosio::DelaySeconds(pc, 4);
}

void HangUp(tarvel::Door& door) {
  tarvel::DoorState& s = door.state;
  // The exit code tells the BBS the door hung up.
  dosio::SetExitCode(door.pc, registry::HangUpExitCode(s.DropFileKind));
  display::SendNewLines(door, 1);
  SendText(door, "Minutes Used:" + tarvel::SignedForm(s.MinutesUsed),
           {.foreground = 11, .lineEnd = 1});
  display::SendNewLines(door, 1);
  SendText(door, "Thanks for calling, " + s.UserFirstName + "!",
           {.foreground = 10, .lineEnd = 1});
  // A local run still gets its exit code and the messages above, but there is no line to drop.
  if (s.LocalMode != 0) return;
  // Dropping DTR makes the carrier go, and an armed link would answer that with HandleCarrierLoss
  // in the middle of the hang-up.
  door.link.Disarm();
  // The hang-up goes on whatever the link does.
  dosio::DelaySeconds(door.pc, 2);
  door.pc.serial.SetDtr(0);
  dosio::DelaySeconds(door.pc, 2);
  // DTR is raised again so that the modem is ready to take the command sent below.
  door.pc.serial.SetDtr(1);
  dosio::DelaySeconds(door.pc, 2);
  door.pc.serial.Send("ATH1" + s.NewLine);
  dosio::DelaySeconds(door.pc, 2);
}

}  // namespace

void EndDoor(tarvel::Door& door, const std::string& flag) {
  door.run.ending = true;
  tarvel::UnderTrap(door, tarvel::Module::kTarvel, [&] {
    tarvel::DoorState& s = door.state;
    std::string upper = tarvel::Upper(flag);
    door.run.config.reset();
    // A local command line skips the flags and the write-back, so even "G" leaves HangUpRequested
    // as it was.
    if (door.run.commandLine.local) {
      door.pc.video.PrintLine("");
      door.pc.video.PrintLine("Returning you to DOS");
    } else {
      if (upper == "Y") ShowFarewell(door);
      if (upper == "G") s.HangUpRequested = 1;
      // False means a DropFileKind without a format. A write that fails is reported through the
      // trap instead.
      if (!registry::WriteDropFileBack(door)) ShowWriteError(door.pc);
      // HangUpRequested may already be set on entry, so "N" can hang up too.
      if (s.HangUpRequested == 1) HangUp(door);
    }
    door.link.Disarm();
    if (door.run.pendingErrorNumber != 0)
      tarvel::AppendErrorLog(
          door.pc,
          tarvel::EndDoorLogLine(door.pc.clock, door.run.pendingErrorNumber,
                                 door.run.pendingErrorLine));
    if (s.LocalMode == 0) door.link.Close();
  });
  // HangUp may have set this code earlier, so it is read only after the work above.
  tarvel::EndProgram(door, door.pc.dos.ExitCode());
}

void HandleCarrierLoss(tarvel::Door& door) {
  tarvel::UnderTrap(door, tarvel::Module::kTarvel, [&] {
    door.link.Disarm();
    tarvel::DoorState& s = door.state;
    if (s.LocalDisplay == -1) {
      // The handler is disarmed, so a send to the dead line cannot bring
      // the door back here.
      display::ClearScreen(door);
      dosio::VideoMemory& video = door.pc.video;
      video.Locate(10, 20);
      video.SetColour(12, 0);
      video.Print("Carrier lost ...");
      video.SetColour(11, 0);
      video.PrintLine(" Loading " + s.BbsName);
    }
    // Outside the LocalDisplay test, so the loss is recorded even with the local screen off.
    tarvel::JournalNotice(door, "node " + std::to_string(s.NodeNumber) +
                                    ", caller " + tarvel::Trim(s.UserName) +
                                    ": carrier lost");
  });
  EndDoor(door, "N");
}

namespace {
// Unlike a lost carrier, this draws nothing on the local screen before EndDoor; the journal notice
// tells the two endings apart.
[[noreturn]] void EndOnHangUp(tarvel::Door& door) {
  tarvel::JournalNotice(
      door, "node " + std::to_string(door.state.NodeNumber) + ", caller " +
                tarvel::Trim(door.state.UserName) + ": hung up");
  EndDoor(door, "N");
}
}  // namespace

void SetLinkEndings(tarvel::Door& door) {
  // Neither ending returns, so whatever code was using the link does not resume.
  door.link.SetEndings(
      {.carrierLost = HandleCarrierLoss, .hungUp = EndOnHangUp});
}

}  // namespace session
