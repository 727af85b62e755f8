// SPDX-License-Identifier: MIT
// StartDoor and what it needs: the DOS check, the kit lines of the
// configuration, the local defaults and the caller's link.
#include "session/start_door.h"

#include <algorithm>

#include "display/send_text.h"
#include "display/status_line.h"
#include "dosio/clock.h"
#include "dosio/routines.h"
#include "dosio/video.h"
#include "dropfiles/conventions.h"
#include "dropfiles/readers.h"
#include "registry/drop_files.h"
#include "serial/link_name.h"
#include "session/end_door.h"
#include "tarvel/door.h"
#include "tarvel/door_clock.h"
#include "tarvel/errors.h"
#include "tarvel/line_file.h"
#include "tarvel/report_error.h"
#include "tarvel/text.h"

namespace session {
namespace {

// Places of start-up's run-time errors, reported as the line.
enum Place { kOpenConfig = 8, kReadConfig = 9 };

// Texts in the table, not behind pointers to relocate at the start.
struct Token {
  // Both arrays hold the closing zero too: "%PCBDRIVE%" takes 11 of the 12 bytes and "PCBDRIVE" 9
  // of the 10, so a longer entry needs larger arrays.
  char token[12];
  char variable[10];
};
// The order counts in ReplaceEnvironmentTokens: a value put in for an earlier token is searched
// again for the later ones.
constexpr Token kTokens[] = {{"%PCBDRIVE%", "PCBDRIVE"},
                             {"%PCBDIR%", "PCBDIR"},
                             {"%PCBNODE%", "PCBNODE"},
                             {"%WCNODEID%", "WCNODEID"}};

// The minor number plays no part: 3.0 passes, 2.11 ends the door. The text goes straight to the
// local screen, because StartDoor calls this before it sets NewLine, the kit's cursor or the link.
void CheckDosVersion(tarvel::Door& door) {
  int major = 0, minor = 0;
  dosio::GetDosVersion(door.pc, major, minor);
  if (major >= 3) return;
  dosio::VideoMemory& video = door.pc.video;
  video.Bell();
  video.ClearWindow();
  video.PrintLine("");
  video.PrintLine("This program requires the use of DOS 3.x and above!!");
  video.Bell();
  dosio::DelaySeconds(door.pc, 3);
  EndDoor(door, "N");
}

void SetStartFields(tarvel::Door& door) {
  tarvel::DoorState& s = door.state;
  s.TimeAdjustMinutes = 0;
  s.NewLine = "\r\n";
  s.EscChar = "\x1b";
  s.SpaceChar = " ";
  s.BackspaceChar = "\b";
  // With the run's clock at 10:00 this is 600, and LastActivitySeconds below is 36000.
  s.DoorStartMinute = tarvel::ClockMinute(door.runClock);
  s.LastActivitySeconds = tarvel::SecondsSinceMidnight(door.runClock);
  s.CursorRow = 1;
  s.CursorColumn = 1;
}

void SetLocalDefaults(tarvel::Door& door) {
  tarvel::DoorState& s = door.state;
  s.UserName = "SysOp";
  s.UserFirstName = "SysOp";
  s.TimeLeftMinutes = 999;
  s.TimesOn = 1;
  s.BbsName = "Local";
  s.ComPort = 1;
  s.IsSysop = 1;
  s.LocalMode = 1;
  s.NodeNumber = 1;
  s.LocalDisplay = -1;
  dropfiles::LogonNow(door);
  std::string date = dosio::DateText(door.pc.clock);
  // Positions 0, 3 and 8 of the date text give month, day and the year's last two digits: 24
  // December 1993 becomes "122493".
  s.LastCallDate = date.substr(0, 2) + date.substr(3, 2) + date.substr(8, 2);
  // StartDoor sets LocalMode again from this text; without "LOCAL" here the run would count as
  // remote and go on to open a link.
  s.BaudRate = "LOCAL";
  s.DteRate = "LOCAL";
  s.AnsiMode = -1;
  s.GraphicsMode = -1;
}

// StartDoor relies on this not returning: it would otherwise go on to open a file with an empty
// name. The run ends with exit code 0 and no run-time error.
void NoConfigurationFile(tarvel::Door& door) {
  constexpr const char* kNotice = "No Configuration file has been specified!";
  dosio::VideoMemory& video = door.pc.video;
  video.ClearWindow();
  video.Bell();
  tarvel::DrawErrorBanner(door.pc);
  video.Print(kNotice);
  // Typed at a shell, or started by a script or a BBS: whoever started the
  // door is told.
  tarvel::TellSysop(door, std::string(kNotice) +
                              " (the first word of the command line names "
                              "the door's configuration file)");
  dosio::DelaySeconds(door.pc, 3);
  tarvel::EndProgram(door, 0);
}

void OpenConfiguration(tarvel::Door& door, const std::string& name) {
  // The reader stays in door.run after start-up, so the door's own settings are read on from where
  // the kit's lines end.
  door.run.config.emplace(
      tarvel::TakeLineFileBytes(door.pc.disk, name, kOpenConfig));
}

// Local mode reads no drop file, but the door's own settings follow the
// kit's lines of the configuration file: open it and pass those lines,
// taking the sysop's name from lines 3 and 4.
void PassKitLines(tarvel::Door& door) {
  std::string name = tarvel::Trim(door.state.ConfigFileName);
  // A missing file is no error in local mode. The reader is then left unset, so whoever reads
  // settings later has to check for it.
  if (name.empty() || !door.pc.disk.CanOpen(name)) return;
  OpenConfiguration(door, name);
  tarvel::TextReader& config = *door.run.config;
  std::string first;
  tarvel::DoorState& s = door.state;
  for (int line = 1; line <= 4 && !config.AtEnd(); ++line) {
    std::string text = config.ReadLine(kReadConfig);
    if (line == 1) first = tarvel::Upper(tarvel::Trim(text));
    // The sysop's name, for the message the door posts to the sysop.
    if (line == 3) s.SysopFirstName = tarvel::Trim(text);
    if (line == 4) s.SysopLastName = tarvel::Trim(text);
  }
  s.SysopName = s.SysopFirstName + " " + s.SysopLastName;
  if (first.size() >= 10 && first.ends_with("GTUSER.BBS"))
    for (int line = 5; line <= 6 && !config.AtEnd(); ++line)
      config.ReadLine(kReadConfig);
}

}  // namespace

std::vector<std::string> LineOneTokens() {
  std::vector<std::string> tokens;
  for (const Token& token : kTokens) tokens.push_back(token.token);
  return tokens;
}

bool IsNodeToken(const std::string& token) {
  return token == "%PCBNODE%" || token == "%WCNODEID%";
}

namespace {

// The variables of the tokens in a line that are not set.
std::vector<std::string> UnsetTokenVariables(dosio::Dos& dos,
                                             const std::string& line) {
  std::vector<std::string> unset;
  std::string upper = tarvel::Upper(line);
  // The upper-cased copy lets "%pcbnode%" match too. A variable is listed once, however often its
  // token occurs in the line.
  for (const auto& [token, variable] : kTokens)
    if (upper.find(token) != std::string::npos && !dos.GetEnv(variable))
      unset.push_back(variable);
  return unset;
}

void ReadKitLines(tarvel::Door& door) {
  tarvel::DoorState& s = door.state;
  OpenConfiguration(door, s.ConfigFileName);
  tarvel::TextReader& config = *door.run.config;
  tarvel::AsErrorOf(
      s.ConfigFileName,
      [](const tarvel::RunTimeError&) {
        return std::string("it has fewer than the four lines of the kit");
      },
      [&] {
        // Reading past the end raises error 62 at place 9, so a file of three lines fails at the
        // fourth read, before the fields are trimmed.
        s.DropFilePath = config.ReadLine(kReadConfig);
        s.BbsName = config.ReadLine(kReadConfig);
        s.SysopFirstName = config.ReadLine(kReadConfig);
        s.SysopLastName = config.ReadLine(kReadConfig);
      });
  // This and the invisible characters are taken from the raw line. After the replacing, an unset
  // token has become empty text and could no longer be told from an absent one.
  door.run.unsetTokenVariables =
      UnsetTokenVariables(door.pc.dos, s.DropFilePath);
  door.run.dropFileLineInvisibles = tarvel::InvisibleCharacters(s.DropFilePath);
  // Upper-casing comes before the replacing, so tokens match in any case while the values keep
  // theirs: with PCBNODE set to node1, "%pcbnode%/door.sys" becomes "node1/DOOR.SYS".
  s.DropFilePath = ReplaceEnvironmentTokens(
      door.pc.dos, tarvel::Upper(tarvel::Trim(s.DropFilePath)));
  s.BbsName = tarvel::Trim(s.BbsName);
  s.SysopFirstName = tarvel::Trim(s.SysopFirstName);
  s.SysopLastName = tarvel::Trim(s.SysopLastName);
  s.SysopName = s.SysopFirstName + " " + s.SysopLastName;
}

// Now that the drop file has told whether the caller sits at the BBS's
// console, the sysop's terminal can be chosen: a remote caller's link is
// never taken for it.
void ChooseSysopTerminal(tarvel::Door& door) {
  tarvel::DoorState& s = door.state;
  // Stays empty for a local caller, who has no link to keep apart from the terminal.
  std::string link;
  if (s.LocalMode == 0)
    link = serial::LinkNameFor(
        [&door](const std::string& name) { return door.pc.dos.GetEnv(name); },
        s.ComPort, s.UseFossil);
  door.pc.console.ChooseTerminal(s.LocalMode == 1, link);
}

void OpenLink(tarvel::Door& door) {
  OpenSerialPort(door);
  door.link.Arm();
}

}  // namespace

void OpenSerialPort(tarvel::Door& door) {
  tarvel::DoorState& s = door.state;
  if (s.UseFossil == 1) {
    // Open works on an int and leaves the driver's answer in it, while the field has 16 bits;
    // hence the copy and the cast back.
    int status = s.FossilStatus;
    door.link.Open(s.ComPort, status, true);
    s.FossilStatus = static_cast<std::int16_t>(status);
    if (s.FossilStatus != serial::kFossilSignature) {
      display::ClearScreen(door);
      display::SendText(door, "Fossil driver not initialized!",
                        {.foreground = 12,
                         .blink = 1,
                         .row = 10,
                         .column = 1,
                         .lineEnd = 1,
                         .centre = 1});
      dosio::DelaySeconds(door.pc, 5);
      tarvel::JournalNotice(
          door,
          "Fossil driver not initialized! (/FD names the BBS's "
          "connection on standard input and output, or "
          "TARVEL_FOSSIL's; none is open): the run ends");
      EndDoor(door, "Y");
    }
  } else {
    // The argument that carries the driver's status above carries the IRQ number here, and nothing
    // is stored back.
    int irq = s.IrqNumber;
    door.link.Open(s.ComPort, irq, false);
  }
}

std::int16_t IrqNumberOf(dosio::Dos& dos, const tarvel::CommandLine& line) {
  switch (line.irqSource) {
    case tarvel::CommandLine::IrqSource::kEnvironment:
      // An unset variable is read as empty text, which gives 0.
      return tarvel::Int16Value(dos.GetEnv("IRQ").value_or(""), kReadConfig);
    case tarvel::CommandLine::IrqSource::kText:
      return tarvel::Int16Value(line.irqText, 0);
    case tarvel::CommandLine::IrqSource::kNone:
      break;
  }
  return 0;
}

std::string ReplaceEnvironmentTokens(dosio::Dos& dos, std::string path) {
  for (const auto& [token, variable] : kTokens) {
    std::size_t at = path.find(token);
    if (at == std::string::npos) continue;
    std::string value = dos.GetEnv(variable).value_or("");
    // The view ends at the closing zero, so "%PCBDRIVE%" counts 10 characters; sizeof would give
    // the array's 12 and swallow two characters of the path.
    path = path.substr(0, at) + value +
           path.substr(at + std::string_view(token).size());
  }
  return path;
}

void StartDoor(tarvel::Door& door, const tarvel::CommandLine& line) {
  SetLinkEndings(door);
  tarvel::UnderTrap(door, tarvel::Module::kTarvel, [&] {
    tarvel::DoorState& s = door.state;
    CheckDosVersion(door);
    SetStartFields(door);
    door.run.commandLine = line;
    // Inside the trap, so a number that leaves 16 bits is handled like the other run-time errors
    // of start-up.
    s.IrqNumber = IrqNumberOf(door.pc.dos, line);
    s.UseFossil = line.useFossil;
    s.ConfigFileName = line.configFileName;
    if (line.local) {
      SetLocalDefaults(door);
      PassKitLines(door);
    } else {
      s.ConfigFileName = tarvel::Trim(s.ConfigFileName);
      // Checked after the trimming, so a name of blanks gets this notice and not error 53 from the
      // opening.
      if (s.ConfigFileName.empty()) NoConfigurationFile(door);
      ReadKitLines(door);
      registry::SelectDropFile(door);
    }
    if (s.UserFirstName.empty()) {
      // "JOHN DOE" gives "JOHN". A name without a blank leaves UserFirstName empty.
      std::size_t blank = s.UserName.find(' ');
      if (blank != std::string::npos)
        s.UserFirstName = s.UserName.substr(0, blank);
    }
    // Decided from the rate on both paths, so a drop file that gives "LOCAL" makes the run local
    // too. The terminal's choice and the return below depend on it.
    s.LocalMode = s.BaudRate == "LOCAL" ? 1 : 0;
    ChooseSysopTerminal(door);
    display::ShowStatusLine(door);
    // Read after the status line is drawn, so the kit's cursor starts where the local one stands,
    // not at the 1, 1 of SetStartFields. The clamp keeps the row inside the text window.
    s.CursorRow = static_cast<std::int16_t>(
        std::clamp(door.pc.video.CursorRow(), 1, dosio::kWindowRows));
    s.CursorColumn = static_cast<std::int16_t>(door.pc.video.CursorColumn());
    // Leaves just the lambda; a local run is ready here, with no link opened or armed.
    if (s.LocalMode == 1) return;
    OpenLink(door);
  });
}

}  // namespace session
