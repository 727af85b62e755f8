// SPDX-License-Identifier: MIT
// The started callers of caller_session.h.
#include "caller_session.h"

#include "dosio/clock.h"
#include "session/start_door.h"
#include "tarvel/command_line.h"
#include "tarvel/door_clock.h"
#include "tarvel/text.h"
#include "tarvel/time_accounting.h"

namespace fakes {
namespace {

// Runs start-up on the configuration it writes for a drop file, as the
// ratio door does, and leaves the door as StartCaller says.
void RunStartUp(TestDoor& t, tarvel::Door& door, const std::string& dropFile,
                const std::string& extraKitLines, const CallerFacts& facts) {
  // The kit reads this file by line position: drop file path, BBS name, the sysop's first and last
  // names. A format's extra lines follow these four, so they must carry their own line ends.
  t.WriteFile("START.CFG", dropFile + "\r\n" + facts.bbsName +
                               "\r\nJoe\r\nSysop\r\n" + extraKitLines);
  tarvel::DoorState& s = door.state;
  s.ProgramName = "Zembrol";
  s.ProgramFileName = "Zembrol.EXE";
  s.ProgramVersion = "1.0";
  s.KeyboardTimeoutSeconds = 120;
  // With no switches the text would end in the blank after START.CFG; trimming leaves the file
  // name alone.
  session::StartDoor(door, tarvel::ParseCommandLine(tarvel::TrimRight(
                               "START.CFG " + facts.switches)));
  // Set after start-up has run, so that the caller's fact has the last word on colour, with -1 for
  // yes and 0 for no.
  s.AnsiMode = facts.colour ? -1 : 0;
  // Emptied last, so a test finds in the link's records only what the door does from here on.
  FakeSerial& link = t.serial;
  link.sent.clear();
  link.sends.clear();
  link.opens = 0;
  link.closes = 0;
  link.openStatus.clear();
  link.openFossil.clear();
  link.dtr.clear();
}

}  // namespace

std::string ChainTxtFor(const CallerFacts& c) {
  return WithLines(CrLfLines(std::vector<std::string>(30, "0")),
                   {{2, c.name.substr(0, c.name.find(' '))},  // the alias
                    {3, c.name},
                    {4, ""},
                    {5, "30"},
                    {6, "M"},
                    {8, "12/20/93"},
                    {9, "80"},
                    {10, "24"},
                    {11, std::to_string(c.securityLevel)},
                    {14, c.colour ? "1" : "0"},
                    {16, std::to_string(c.minutesLeft * 60)},
                    {17, "C:\\BBS\\GFILES\\"},
                    {18, "C:\\BBS\\DATA\\"},
                    {19, "931224.LOG"},
                    {20, c.atConsole ? "KB" : c.speed},
                    {21, std::to_string(c.port)},
                    {22, c.bbsName},
                    {23, "Joe Sysop"},
                    {27, std::to_string(c.uploads)},
                    {29, std::to_string(c.downloads)},
                    {30, "8N1"}});
}

std::string DoorSysFor(const CallerFacts& c, const std::string& logonTime) {
  const std::string& sample = SampleDropFile(*SampleOf(dropfiles::kDoorSys));
  return WithLines(
      sample,
      {{1, c.atConsole ? "COM0:" : "COM" + std::to_string(c.port) + ":"},
       {2, c.speed},
       {4, std::to_string(c.node)},
       {7, "N"},  // the printer, the page bell, the caller alarm
       {8, "N"},
       {9, "N"},
       {10, c.name},
       {15, std::to_string(c.securityLevel)},
       {16, std::to_string(c.timesOn)},
       {18, std::to_string(c.minutesLeft * 60)},
       {19, std::to_string(c.minutesLeft)},
       {20, c.colour ? "GR" : "NG"},
       {28, std::to_string(c.uploads)},
       {29, std::to_string(c.downloads)},
       {38, c.errorCorrecting ? "Y" : "N"},
       {44, c.logonTime.empty() ? logonTime : c.logonTime}});
}

void StartCaller(TestDoor& t, const CallerFacts& facts) {
  StartCaller(t, t.door, facts);
}

void StartCaller(TestDoor& t, tarvel::Door& door, const CallerFacts& facts) {
  std::string dropFile =
      facts.format == dropfiles::kDoorSys ? "DOOR.SYS" : "CHAIN.TXT";
  // The switches are parsed here only to learn whether the run is local; then no drop file is
  // written, though START.CFG still names one. The logon time is cut to its first five characters,
  // hh:mm.
  if (!tarvel::ParseCommandLine(facts.switches).local)
    t.WriteFile(dropFile,
                facts.format == dropfiles::kDoorSys
                    ? DoorSysFor(facts, dosio::TimeText(t.clock).substr(0, 5))
                    : ChainTxtFor(facts));
  RunStartUp(t, door, dropFile, "", facts);
}

void StartOnDropFile(TestDoor& t, const std::string& path,
                     const CallerFacts& facts) {
  RunStartUp(t, t.door, path, "", facts);
}

void StartOnSample(TestDoor& t, const FormatSample& sample,
                   const CallerFacts& facts) {
  // The sample must be in place before start-up, which is pointed at the same path.
  PutSample(t, sample, RemoteDropFile(sample));
  RunStartUp(t, t.door, sample.path, sample.extraKitLines, facts);
}

void PassUntilMinutesUsed(TestDoor& t, int minutes) {
  // Brings MinutesUsed up to the present clock first, since the distance to go is reckoned from
  // it.
  tarvel::UpdateTimeAccounting(t.door);
  int ahead = (minutes - t.door.state.MinutesUsed) % tarvel::kMinutesPerDay;
  // The clock only goes forward: from 50 minutes used to a wanted 10 the difference is -40, which
  // becomes a day less 40 minutes. Equal values leave the clock where it is.
  if (ahead < 0) ahead += tarvel::kMinutesPerDay;
  t.clock.Advance(ahead * 60 * 1000LL);
  tarvel::UpdateTimeAccounting(t.door);
}

}  // namespace fakes
