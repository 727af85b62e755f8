// SPDX-License-Identifier: MIT
// The self-check of check.h: the door's run on the dry-run PC and its facts,
// told from a table of rows (kFactRows); the host's probes are in
// host_probes.cpp.
#include "check/check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "check/dry_run.h"
#include "dosio/console.h"
#include "dosio/host_clock.h"
#include "dosio/host_dos.h"
#include "dosio/host_journal.h"
#include "dosio/host_pc.h"
#include "dosio/routines.h"
#include "dosio/video.h"
#include "dropfiles/readers.h"
#include "registry/drop_files.h"
#include "serial/link_name.h"
#include "serial/system_console.h"
#include "session/start_door.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"
#include "tarvel/line_file.h"
#include "tarvel/report_error.h"
#include "tarvel/text.h"
#include "zembrol/ratio_check.h"

namespace check {
namespace {

using tarvel::Door;
using tarvel::DoorState;
using zembrol::Decide;
using zembrol::Decision;
using zembrol::DenialScreenFile;
using zembrol::NameTheProgram;
using zembrol::PostmasterCommands;
using zembrol::PostsMessages;
using zembrol::QuotientText;
using zembrol::ReadSettings;
using zembrol::Settings;

class Facts {
 public:
  void Add(std::string name, std::string value) {
    facts_.push_back({std::move(name), std::move(value)});
  }
  // What the sysop should look at, though the door would run.
  void Warn(std::string text) { Add("warning", std::move(text)); }
  // What would make the run fail.
  void Problem(std::string text) {
    Add("problem", std::move(text));
    ++problems_;
  }
  int Problems() const { return problems_; }
  std::vector<CheckFact> Take() { return std::move(facts_); }

 private:
  std::vector<CheckFact> facts_;
  int problems_ = 0;
};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string YesNo(bool yes) { return yes ? "yes" : "no"; }

// A host path as the sysop finds it from anywhere: from the root, with no
// "." or empty steps, and a step before ".." taken away (at the root ".."
// stays at the root). Made by hand: std::filesystem would take the C++
// streams and their locale into the door (see main.cpp).
std::string Absolute(const std::string& path) {
  std::string whole = path;
  if (!path.starts_with('/')) {
    char folder[4096];
    if (::getcwd(folder, sizeof folder) == nullptr) return path;
    whole = std::string(folder) + "/" + path;
  }
  std::vector<std::string_view> steps;
  std::string_view rest(whole);
  while (!rest.empty()) {
    std::size_t slash = rest.find('/');
    std::string_view step = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view()
                                           : rest.substr(slash + 1);
    if (step.empty() || step == ".") continue;
    if (step == "..") {
      if (!steps.empty()) steps.pop_back();
      continue;
    }
    steps.push_back(step);
  }
  std::string absolute;
  for (std::string_view step : steps) (absolute += '/') += step;
  return absolute.empty() ? "/" : absolute;
}

// The file on disk a name of the door stands for (the same case-insensitive
// match the door opens it by).
std::string PathOf(Door& door, const std::string& name) {
  return Absolute(door.pc.disk.ResolvePath(name));
}

// That file, and whether it is there.
std::string OnDisk(Door& door, const std::string& name) {
  std::string path = PathOf(door, name);
  return door.pc.disk.CanOpen(name) ? path : path + " (missing)";
}

// The IRQ the command line gives is accepted and means nothing on this
// host, so it is not told.
std::string RunKind(const tarvel::CommandLine& line) {
  if (line.local) return "local test run (LOCAL): no drop file, no link";
  if (line.useFossil == 1) return "link through the FOSSIL driver (/FD)";
  return "link on the serial port (UART)";
}

// Where LOCAL stands in the command line: it is found inside any word, so
// a configuration under /usr/local selects a local run.
void TellLocalSwitch(Door& door, Facts& facts) {
  const std::string& tail = door.run.commandLine.tail;
  std::size_t at = tail.find("LOCAL");
  if (at == std::string::npos) return;
  std::size_t start = tail.rfind(' ', at);
  start = start == std::string::npos ? 0 : start + 1;
  std::size_t end = tail.find(' ', at);
  std::string word = tail.substr(
      start, end == std::string::npos ? std::string::npos : end - start);
  facts.Add("LOCAL switch", "found in \"" + word + "\" at column " +
                                std::to_string(at + 1) +
                                " of the command line");
  if (word != "LOCAL")
    facts.Warn("LOCAL stands inside \"" + word +
               "\", so this is a local test run with no drop file and no "
               "caller; keep LOCAL out of the configuration file's path");
}

// Each line of the configuration with a character nobody sees.
void TellInvisibleCharacters(Door& door, const std::string& config,
                             Facts& facts) {
  std::string bytes;
  if (config.empty() ||
      tarvel::ReadLineFileBytes(door.pc.disk, config, bytes) != 0)
    return;
  std::vector<std::string> lines = tarvel::SplitLines(bytes);
  for (std::size_t i = 0; i < lines.size(); ++i)
    for (const tarvel::InvisibleCharacter& character :
         tarvel::InvisibleCharacters(lines[i]))
      facts.Warn(
          "configuration line " + std::to_string(i + 1) + " holds " +
          tarvel::Describe(character) + ": \"" + tarvel::Visible(lines[i]) +
          "\"" +
          (i == 0 ? ", so the drop file's name is not what it seems" : ""));
}

void TellUnsetTokens(Door& door, Facts& facts) {
  for (const std::string& variable : door.run.unsetTokenVariables)
    facts.Warn("configuration line 1 has the token %" + variable + "%, but " +
               variable + " is not set: the token is left out of the path");
}

// The folder a path names its file in ("." for a bare name), taken from the
// text as std::filesystem's parent_path takes it (see Absolute).
std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  std::size_t end = path.find_last_not_of('/', slash);
  return end == std::string::npos ? "/" : path.substr(0, end + 1);
}

// The door's folder, where NOWAY.TXT and TARVEL.ERR are written.
void TellDoorFolder(Door& door, const CheckHost& host, Facts& facts) {
  if (!host.writable) return;
  std::string where = FolderOf(door.pc.disk.ResolvePath("TARVEL.ERR"));
  std::string folder = Absolute(where);
  if (!host.writable(where, true)) {
    facts.Problem("the door's folder " + folder + " is not writable by " +
                  host.user +
                  ": NOWAY.TXT (for a denied caller) and TARVEL.ERR cannot "
                  "be written there");
    return;
  }
  // A log the door cannot write does not end the run: its lines go to the
  // system journal instead.
  std::string log = PathOf(door, "TARVEL.ERR");
  bool linked = host.isSymbolicLink && host.isSymbolicLink(log);
  if (linked)
    facts.Warn(log +
               " is a symbolic link: the door never writes through one, so "
               "its error lines would go to the system journal instead");
  else if (door.pc.disk.Exists("TARVEL.ERR") && !host.writable(log, false))
    facts.Warn(log + " is not writable by " + host.user +
               ": its error lines would go to the system journal instead");
  facts.Add("door's folder",
            folder + ": writable by " + host.user + " (NOWAY.TXT, TARVEL.ERR)");
}

// The write-back at the end: a line file is replaced by a new file in its
// folder, a record file is written in place.
void TellWriteBack(Door& door, const DryRunDisk& disk, const CheckHost& host,
                   Facts& facts) {
  const DoorState& s = door.state;
  if (s.LocalMode == 1 || !host.writable) return;
  const registry::DropFileFormat* format =
      registry::FormatOfKind(s.DropFileKind);
  if (format == nullptr || !registry::WritesBack(*format)) return;
  std::string resolved = disk.WrittenPath(s.DropFilePath);
  std::string path = Absolute(resolved);
  bool inPlace = s.DropFileKind == dropfiles::kPcboardSys ||
                 s.DropFileKind == dropfiles::kUsersSys;
  bool writable = inPlace ? host.writable(resolved, false)
                          : host.writable(FolderOf(resolved), true);
  std::string what =
      inPlace ? path : "its folder " + Absolute(FolderOf(resolved));
  if (writable)
    facts.Add("write-back",
              path + ": " + what + " is writable by " + host.user);
  else
    facts.Problem("the drop file cannot be written back: " + what +
                  " is not writable by " + host.user +
                  " (the run would end in error 70 at its end)");
}

// What stands behind a link's name on this host, found without opening it
// (an open can raise a modem's DTR or connect to the BBS).
std::string LinkDevice(const std::string& name) {
  std::optional<serial::LinkName> link = serial::ParseLinkName(name);
  if (!link) return "not a link name the door takes: the caller gets no link";
  switch (link->kind) {
    case serial::LinkName::Kind::kDevice: {
      struct stat info;
      if (::stat(link->device.c_str(), &info) != 0) return "missing";
      if (!S_ISCHR(info.st_mode)) return "exists, but is no terminal device";
      return "exists";
    }
    case serial::LinkName::Kind::kDescriptor:
      return "descriptor " + std::to_string(link->descriptor) +
             (::fcntl(link->descriptor, F_GETFD) != -1
                  ? " is open here"
                  : " is not open here (the BBS leaves it open for the door)");
    case serial::LinkName::Kind::kStdio:
      return "standard input and output";
    case serial::LinkName::Kind::kTcp:
      return "a connection the door makes to " + link->host + " port " +
             link->port + " (not tried)";
  }
  return "";
}

// A link the run could not have: a form the door does not take, a device
// that is not there, a descriptor that is not open. Each is a problem: the
// door would find no caller.
void TellUnusableLink(const std::string& setting,
                      const std::optional<serial::LinkName>& link,
                      const CheckHost& host, Facts& facts) {
  constexpr const char* kNoCaller = ": the door would find no caller";
  if (!link) {
    facts.Problem(setting +
                  " is not a link form the door takes (a device, stdio, "
                  "fd:<k> or tcp:<host>:<port>)" +
                  kNoCaller);
    return;
  }
  if (!host.linkThere || host.linkThere(*link)) return;
  if (link->kind == serial::LinkName::Kind::kDevice)
    facts.Problem("the link's device " + link->device + " does not exist" +
                  kNoCaller);
  else if (link->kind == serial::LinkName::Kind::kDescriptor)
    facts.Problem("the link's descriptor " + std::to_string(link->descriptor) +
                  " is not open (the BBS must leave it open for the door: "
                  "run the check as the BBS starts the door)" +
                  kNoCaller);
}

void TellLink(Door& door, const UnopenedLink& link, const CheckHost& host,
              Facts& facts) {
  if (door.state.LocalMode == 1) {
    facts.Add("link", "none: the caller is at the BBS's console");
    return;
  }
  if (!link.Requested()) return;
  const UnopenedLink::Request& request = *link.Requested();
  std::string variable = request.fossil == 1
                             ? "TARVEL_FOSSIL"
                             : "TARVEL_COM" + std::to_string(request.port);
  auto environment = [&door](const std::string& name) {
    return door.pc.dos.GetEnv(name);
  };
  std::string name =
      serial::LinkNameFor(environment, request.port, request.fossil);
  bool set = environment(variable).has_value();
  facts.Add("link",
            variable + "=" + name + (set ? "" : " (unset: the default)"));
  std::optional<serial::LinkName> parsed = serial::ParseLinkName(name);
  bool device = parsed && parsed->kind == serial::LinkName::Kind::kDevice;
  if (device && host.isSystemConsole && host.isSystemConsole(parsed->device)) {
    facts.Add("link device", "the system's console: never opened as the link");
    facts.Problem(serial::SystemConsoleProblem(parsed->device) +
                  ": the door would find no caller and end at once");
  } else {
    facts.Add("link device", LinkDevice(name));
    TellUnusableLink(variable + "=" + name, parsed, host, facts);
    if (parsed && host.carrier)
      if (std::string carrier = host.carrier(*parsed); !carrier.empty())
        facts.Add("link carrier", carrier);
  }
  std::string input = host.standardInput ? host.standardInput() : "";
  if (device && !set && !input.empty())
    facts.Warn("standard input is " + input +
               ", as a BBS hands over its caller, but the link is the "
               "default serial device " +
               parsed->device +
               ": if the BBS passes the caller on "
               "standard input, add /FD to the command line (or set " +
               variable + "=stdio)");
  if (parsed) {
    using Telnet = serial::LinkName::Telnet;
    facts.Add("link speaks",
              parsed->telnet == Telnet::kOn ? "telnet"
              : parsed->telnet == Telnet::kOff
                  ? "plain bytes"
                  : "on a socket, telnet when the peer opens with "
                    "a telnet client's negotiation (no offers "
                    "before), else plain bytes");
  }
}

void TellCaller(const DoorState& s, Facts& facts) {
  facts.Add("caller", s.UserName);
  facts.Add("upload kilobytes", std::to_string(s.UploadKBytes));
  facts.Add("download kilobytes", std::to_string(s.DownloadKBytes));
  facts.Add("security level", std::to_string(s.SecurityLevel));
  facts.Add("minutes left", std::to_string(s.TimeLeftMinutes));
  facts.Add("graphics mode",
            s.GraphicsMode == -1
                ? "colour (-1)"
                : "plain (" + std::to_string(s.GraphicsMode) + ")");
  facts.Add("com port", std::to_string(s.ComPort));
  facts.Add("speed", s.BaudRate);
  facts.Add("caller at the BBS's console", YesNo(s.LocalMode == 1));
}

void TellSettings(const Settings& settings, int firstLine, Facts& facts) {
  if (firstLine > 0)
    facts.Add("settings from configuration line", std::to_string(firstLine));
  facts.Add("ratio limit", std::to_string(settings.RatioLimit));
  facts.Add("post messages", Quoted(settings.PostMessagesFlag));
  facts.Add("message conference", Quoted(settings.MessageConference));
  facts.Add("exempt entry 1", Quoted(settings.ExemptEntry1));
  facts.Add("exempt entry 2", Quoted(settings.ExemptEntry2));
  facts.Add("exempt entry 3", Quoted(settings.ExemptEntry3));
}

// The settings that do something other than what they seem to: a posting
// flag that is not an upper-case Y, an empty exemption entry, posting
// without POSTMSTR on PATH.
void TellSettingWarnings(Door& door, const Settings& settings, Facts& facts) {
  const std::string& flag = settings.PostMessagesFlag;
  if (flag != "Y" && flag != "N")
    facts.Warn("post messages (configuration line " +
               std::to_string(settings.firstLine + 1) + ") is " + Quoted(flag) +
               ": only an upper-case Y posts the messages, so this posts none");
  const std::string* entries[] = {
      &settings.ExemptEntry1, &settings.ExemptEntry2, &settings.ExemptEntry3};
  for (int i = 0; i < 3; ++i)
    if (entries[i]->empty())
      facts.Warn("exempt entry " + std::to_string(i + 1) +
                 " (configuration line " +
                 std::to_string(settings.firstLine + 3 + i) +
                 ") is empty: it exempts every caller whose drop file is not "
                 "USERINFO.DAT (an entry is compared with USERINFO.DAT line "
                 "12 only, which the other formats leave empty)");
  if (PostsMessages(settings)) {
    std::string program = PostmasterCommands(door, settings).front().front();
    if (!door.pc.dos.FindProgram(program))
      facts.Warn("posting is on, but " + program + " is not on PATH (" +
                 door.pc.dos.GetEnv("PATH").value_or("") +
                 "): a denied caller's messages would not be posted");
  }
}

void TellDenial(Door& door, const Settings& settings, Facts& facts) {
  facts.Add("NOWAY.TXT", "would be written: " + PathOf(door, "NOWAY.TXT"));
  if (PostsMessages(settings)) {
    std::vector<std::vector<std::string>> commands =
        PostmasterCommands(door, settings);
    std::optional<std::string> program =
        door.pc.dos.FindProgram(commands.front().front());
    facts.Add("POSTMSTR",
              program ? "run twice: " + *program
                      : "not found on PATH: the door shows \"Bad command or "
                        "file name\" and goes on");
    for (std::size_t i = 0; i < commands.size(); ++i) {
      std::string line;
      for (const std::string& word : commands[i])
        line += (line.empty() ? "" : " ") + word;
      facts.Add("POSTMSTR command " + std::to_string(i + 1), line);
    }
  } else {
    facts.Add("POSTMSTR", "not run: post messages is not \"Y\"");
  }
  std::string screen = DenialScreenFile(door);
  bool found = dosio::FileCanBeOpened(door.pc, screen) == -1;
  facts.Add(
      "screen file",
      screen + " = " + PathOf(door, screen) +
          (found ? "" : " (missing: the caller sees \"File not found!\")"));
}

void TellDecision(Door& door, const Settings& settings, Facts& facts) {
  const DoorState& s = door.state;
  Decision decision = Decide(door, settings);
  facts.Add("quotient", QuotientText(decision.quotient) + " (" +
                            std::to_string(s.DownloadKBytes) + " / " +
                            std::to_string(s.UploadKBytes) +
                            ", a counter of 0 counting as 1), limit " +
                            std::to_string(settings.RatioLimit));
  switch (decision.verdict) {
    case Decision::Verdict::kExempt:
      facts.Add("decision", "exempt by exempt entry " +
                                std::to_string(decision.exemptEntry) +
                                " (USERINFO.DAT line 12 is " +
                                Quoted(s.UserInfoLine12) + ")");
      break;
    case Decision::Verdict::kAllowed:
      facts.Add("decision", "allowed: the quotient is not above the limit");
      break;
    case Decision::Verdict::kDenied:
      facts.Add("decision", "denied: the quotient is above the limit");
      TellDenial(door, settings, facts);
      break;
  }
}

// The local screen's notice of an end without an error report (the text
// rows, without the big banner's rows of "#").
void TellNotice(Door& door, Facts& facts) {
  for (int row = 1; row <= dosio::kWindowRows; ++row) {
    std::string text;
    for (int column = 1; column <= dosio::kScreenColumns; ++column)
      text += static_cast<char>(door.pc.video.At(row, column).character);
    text = tarvel::Trim(text);
    if (text.empty() || text.find_first_not_of("# ") == std::string::npos)
      continue;
    facts.Add("notice", text);
  }
}

// A line of the configuration file by its number, with its text as it
// stands (or the note that the file ends before it).
std::string ConfigurationLine(Door& door, const std::string& config,
                              int number) {
  std::string bytes;
  tarvel::ReadLineFileBytes(door.pc.disk, config, bytes);
  std::vector<std::string> lines = tarvel::SplitLines(bytes);
  std::size_t index = static_cast<std::size_t>(number - 1);
  if (index >= lines.size())
    return std::to_string(number) + " (the file ends before it)";
  return std::to_string(number) + " " + Quoted(lines[index]);
}

// Where a run ended, as far as the check tells it.
struct Ending {
  bool ended = false;
  int configLine = 0;  // the configuration line at fault, 0 for none
};

// What the door's dry run learnt, for the facts to tell.
struct Seen {
  Door& door;
  const DryRunDisk& disk;
  const UnopenedLink& link;
  const SysopTerminalTeller& sysopTerminal;
  const CheckHost& host;
  // The switches as start-up read them.
  tarvel::CommandLine line{};
  // The configuration's name as the command line gives it.
  std::string config{};
  bool started = false;
  bool kitLinesRead = false;
  std::optional<Settings> settings{};
  int settingsLine = 0;
  Ending ending{};
};

// Line 1 of the configuration as it stands, or "" when it is not there.
std::string LineOne(Seen& seen) {
  std::string bytes;
  if (seen.config.empty() ||
      seen.door.pc.disk.ReadFile(seen.config, bytes) != 0)
    return "";
  std::vector<std::string> lines = tarvel::SplitLines(bytes);
  return lines.empty() ? "" : lines.front();
}

// Each "%WORD%" of line 1 that is no token the door replaces.
void TellUnknownTokens(Seen& seen, Facts& facts) {
  std::string line = tarvel::Upper(LineOne(seen));
  std::vector<std::string> tokens = session::LineOneTokens();
  std::string names;
  for (const std::string& token : tokens)
    names += (names.empty() ? "" : ", ") + token;
  for (std::size_t open = line.find('%'); open != std::string::npos;) {
    std::size_t close = line.find('%', open + 1);
    if (close == std::string::npos) break;
    std::string word = line.substr(open, close - open + 1);
    bool isWord =
        close > open + 1 &&
        word.find_first_not_of("%ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") ==
            std::string::npos;
    if (!isWord) {
      open = close;
      continue;
    }
    if (std::find(tokens.begin(), tokens.end(), word) == tokens.end())
      facts.Warn("configuration line 1 holds " + word +
                 ", which is no token: it stays in the path as it stands "
                 "(the tokens are " +
                 names + ")");
    open = line.find('%', close + 1);
  }
}

// A line 1 without %PCBNODE% or %WCNODEID% names one drop file for every
// node, and a drop file in the door's own folder is none a BBS writes
// there (the example node's DOOR.SYS is).
void TellLineOneShape(Seen& seen, Facts& facts) {
  std::string line = tarvel::Upper(LineOne(seen));
  bool node = false;
  for (const std::string& token : session::LineOneTokens())
    node = node || (session::IsNodeToken(token) &&
                    line.find(token) != std::string::npos);
  if (!node)
    facts.Warn(
        "configuration line 1 has no node token (%PCBNODE% or %WCNODEID%): "
        "every node reads the same drop file");
  Door& door = seen.door;
  std::string dropFolder =
      Absolute(FolderOf(door.pc.disk.ResolvePath(door.state.DropFilePath)));
  std::string doorFolder =
      Absolute(FolderOf(door.pc.disk.ResolvePath("TARVEL.ERR")));
  if (dropFolder == doorFolder)
    facts.Warn("the drop file " + tarvel::Visible(door.state.DropFilePath) +
               " is in the door's own folder " + doorFolder +
               ": a BBS writes its drop file in a folder of its own (line 1 "
               "of the example node names the example's DOOR.SYS)");
}

// The caller of the example node's drop files.
constexpr const char* kExampleCaller = "JOHN DOE";

void TellExampleCaller(Seen& seen, Facts& facts) {
  if (tarvel::Upper(tarvel::Trim(seen.door.state.UserName)) != kExampleCaller)
    return;
  facts.Warn(std::string("the caller is ") + kExampleCaller +
             ", the example node's own caller: is line 1 still the "
             "example's drop file? Every caller would be judged as " +
             kExampleCaller + " and his file written back");
}

// Where this run's reports would go.
void TellReports(Seen& seen, Facts& facts) {
  const CheckHost& host = seen.host;
  facts.Add("reports to the journal", host.journal);
  if (host.standardError)
    facts.Add("reports to standard error", host.standardError());
  facts.Add("reports to TARVEL.ERR",
            PathOf(seen.door, "TARVEL.ERR") + " (the error trap's lines)");
}

void TellEnding(Seen& seen, Facts& facts) {
  Door& door = seen.door;
  if (door.run.pendingErrorNumber != 0) {
    facts.Add("error report",
              std::to_string(door.run.pendingErrorNumber) + " " +
                  Quoted(tarvel::ErrorMessage(door.run.pendingErrorNumber)) +
                  " in line " + std::to_string(door.run.pendingErrorLine));
  } else {
    TellNotice(door, facts);
  }
  if (seen.ending.configLine > 0)
    facts.Add("configuration line at fault",
              ConfigurationLine(door, seen.config, seen.ending.configLine));
  for (const DryRunDisk::Write& write : seen.disk.Writes()) {
    if (write.kind == DryRunDisk::Write::Kind::kAppend &&
        tarvel::Upper(write.path) == "TARVEL.ERR")
      facts.Add("TARVEL.ERR line",
                write.bytes.substr(0, write.bytes.find('\r')));
  }
}

void TellResult(Seen& seen, Facts& facts) {
  if (seen.ending.ended)
    facts.Add("result", seen.door.run.pendingErrorNumber != 0
                            ? "the door would end in this error report"
                            : "the door would end at start-up with this "
                              "notice");
  else if (facts.Problems() > 0)
    facts.Add("result", "the door would start, but fail: see the problem" +
                            std::string(facts.Problems() > 1 ? "s" : "") +
                            " above");
  else
    facts.Add("result", "the door would run");
}

// When a row applies.
bool Always(const Seen&) { return true; }
bool DropFileNamed(const Seen& seen) {
  return !seen.line.local && seen.kitLinesRead;
}
bool Started(const Seen& seen) { return seen.started; }
bool SettingsRead(const Seen& seen) { return seen.settings.has_value(); }
bool HostLooked(const Seen& seen) { return !seen.host.journal.empty(); }
bool Ended(const Seen& seen) { return seen.ending.ended; }

// The report, one row a fact (or a group of facts told together), in the
// order the sysop reads them: each row says when it applies and probes
// what it tells, with the warnings (what works but may not be meant) and
// problems (what would make the run fail) it finds.
struct FactRow {
  const char* what;
  bool (*applies)(const Seen& seen);
  void (*probe)(Seen& seen, Facts& facts);
};

constexpr FactRow kFactRows[] = {
    {"command line", Always,
     [](Seen& seen, Facts& facts) {
       facts.Add("command line", seen.door.run.commandLine.tail);
     }},
    {"run", Always,
     [](Seen& seen, Facts& facts) { facts.Add("run", RunKind(seen.line)); }},
    {"LOCAL inside a word (warning)", Always,
     [](Seen& seen, Facts& facts) { TellLocalSwitch(seen.door, facts); }},
    {"configuration", Always,
     [](Seen& seen, Facts& facts) {
       if (seen.config.empty())
         facts.Add("configuration", "none named");
       else
         facts.Add("configuration",
                   seen.config + " = " + OnDisk(seen.door, seen.config));
     }},
    {"an invisible character in a line (warning)", Always,
     [](Seen& seen, Facts& facts) {
       TellInvisibleCharacters(seen.door, seen.config, facts);
     }},
    {"drop file", DropFileNamed,
     [](Seen& seen, Facts& facts) {
       facts.Add("drop file", tarvel::Visible(seen.door.state.DropFilePath));
     }},
    {"a token whose variable is not set (warning)", DropFileNamed,
     [](Seen& seen, Facts& facts) { TellUnsetTokens(seen.door, facts); }},
    {"a %WORD% that is no token (warning)", DropFileNamed, TellUnknownTokens},
    {"no node token, or the door's own folder (warnings)", DropFileNamed,
     TellLineOneShape},
    {"kept drop file", DropFileNamed,
     [](Seen& seen, Facts& facts) {
       if (seen.host.keptDropFile.empty()) return;
       facts.Add("kept drop file",
                 Absolute(seen.host.keptDropFile) +
                     (seen.door.pc.disk.CanOpen(seen.door.state.DropFilePath)
                          ? " (read in place of the drop file)"
                          : " (missing)"));
     }},
    {"drop file on disk and format", DropFileNamed,
     [](Seen& seen, Facts& facts) {
       const DoorState& s = seen.door.state;
       facts.Add("drop file on disk",
                 tarvel::Visible(OnDisk(seen.door, s.DropFilePath)));
       const char* format = registry::DropFileFormatName(s.DropFileKind);
       if (*format) facts.Add("format", format);
     }},
    {"caller", Started,
     [](Seen& seen, Facts& facts) { TellCaller(seen.door.state, facts); }},
    {"the example node's caller (warning)", Started, TellExampleCaller},
    {"settings", SettingsRead,
     [](Seen& seen, Facts& facts) {
       TellSettings(*seen.settings, seen.settingsLine, facts);
     }},
    {"settings that do what they do not seem to (warnings)", SettingsRead,
     [](Seen& seen, Facts& facts) {
       TellSettingWarnings(seen.door, *seen.settings, facts);
     }},
    {"decision", SettingsRead,
     [](Seen& seen, Facts& facts) {
       TellDecision(seen.door, *seen.settings, facts);
     }},
    {"link (its problems and warnings)", Started,
     [](Seen& seen, Facts& facts) {
       TellLink(seen.door, seen.link, seen.host, facts);
     }},
    {"sysop terminal", Started,
     [](Seen& seen, Facts& facts) {
       facts.Add("sysop terminal", seen.sysopTerminal(seen.door));
     }},
    {"door's folder (its problem and warnings)", DropFileNamed,
     [](Seen& seen, Facts& facts) {
       TellDoorFolder(seen.door, seen.host, facts);
     }},
    {"write-back (its problem)", Started,
     [](Seen& seen, Facts& facts) {
       TellWriteBack(seen.door, seen.disk, seen.host, facts);
     }},
    {"where the reports go", HostLooked, TellReports},
    {"file read", Always,
     [](Seen& seen, Facts& facts) {
       for (const std::string& path : seen.disk.FilesRead())
         facts.Add("file read", Absolute(path));
     }},
    {"error report or notice", Ended, TellEnding},
    {"result", Always, TellResult},
};

}  // namespace

CheckOutcome CheckDoor(Door& door, const DryRunDisk& disk,
                       const UnopenedLink& link,
                       const tarvel::CommandLine& commandLine,
                       const SysopTerminalTeller& sysopTerminal,
                       const CheckHost& host) {
  DoorState& s = door.state;
  Seen seen{.door = door,
            .disk = disk,
            .link = link,
            .sysopTerminal = sysopTerminal,
            .host = host};
  NameTheProgram(door);
  try {
    session::StartDoor(door, commandLine);
    seen.started = true;
    tarvel::UnderTrap(door, tarvel::Module::kZembrol, [&] {
      if (door.run.config) seen.settingsLine = door.run.config->NextLine();
      try {
        seen.settings = ReadSettings(door);
      } catch (const tarvel::RunTimeError& error) {
        // A setting missing at the end of the file is the line wanted next;
        // one that cannot be taken is the line just read.
        if (door.run.config)
          seen.ending.configLine = error.number == 62
                                       ? door.run.config->NextLine()
                                       : door.run.config->LastLine();
        throw;
      }
    });
  } catch (const tarvel::ProgramEnd&) {
    seen.ending.ended = true;
  }
  // The switches as start-up read them; a tail it could not read (an IRQ
  // variable out of range) has ended the start-up in its error report.
  seen.line = commandLine;
  try {
    session::IrqNumberOf(door.pc.dos, seen.line);
  } catch (const tarvel::RunTimeError&) {
    seen.line = {};
  }
  // A start-up that ended before a drop-file reader ran ended on the
  // configuration's kit lines: the line at fault, or line 1 when its name
  // fits no format.
  seen.kitLinesRead =
      seen.started || (door.run.config && door.run.config->LastLine() >= 4);
  if (seen.ending.ended && !seen.started && !seen.line.local &&
      door.run.config && s.DropFileKind == dropfiles::kNoDropFile) {
    seen.ending.configLine = door.run.pendingErrorNumber == 0 ? 1
                             : door.run.pendingErrorNumber == 62
                                 ? door.run.config->NextLine()
                                 : door.run.config->LastLine();
  }
  seen.config = tarvel::Trim(s.ConfigFileName);

  Facts facts;
  for (const FactRow& row : kFactRows)
    if (row.applies(seen)) row.probe(seen, facts);
  CheckOutcome outcome;
  outcome.wouldRun = !seen.ending.ended && facts.Problems() == 0;
  outcome.facts = facts.Take();
  return outcome;
}

std::string CheckText(const CheckOutcome& outcome) {
  std::string text;
  for (const CheckFact& fact : outcome.facts)
    text += fact.name + ": " + fact.value + "\n";
  return text;
}

int RunCheck(const std::string& rawTail, std::string& text,
             const CheckHost& host) {
  dosio::HostClock hostClock;
  SkippingClock clock(hostClock);
  dosio::VideoMemory video;
  UnopenedConsole console;
  dosio::ConsDevice cons(video);
  dosio::HostDos hostDos;
  dosio::HostDisk hostDisk;
  DryRunDos dos(hostDos);
  DryRunDisk disk(hostDisk);
  UnopenedLink link;
  dosio::HostJournal hostJournal(
      [&hostDos](const std::string& name) { return hostDos.GetEnv(name); });
  DryRunJournal journal(hostJournal.Where());
  Door door(
      dosio::Platform{clock, video, cons, console, dos, disk, link, journal});
  tarvel::CommandLine line = tarvel::ParseCommandLine(rawTail);
  dosio::HostSwitches switches{.local = line.local,
                               .fossil = line.useFossil == 1};
  SysopTerminalTeller terminal = [switches, &console](Door& door) {
    if (!console.Chosen()) return std::string("not chosen");
    dosio::SysopTerminalPlan plan = dosio::PlanSysopTerminalForRun(
        door.pc.dos, switches, console.Chosen()->localRun,
        console.Chosen()->link);
    switch (plan.kind) {
      case dosio::SysopTerminalPlan::Kind::kNone:
        return "none (" + plan.reason + ")";
      case dosio::SysopTerminalPlan::Kind::kOwn:
        return "the door's own standard input and output (" + plan.reason + ")";
      case dosio::SysopTerminalPlan::Kind::kDevice: {
        struct stat info;
        std::string state = ::stat(plan.device.c_str(), &info) != 0
                                ? ", missing"
                            : !S_ISCHR(info.st_mode) ? ", no terminal device"
                                                     : "";
        return plan.device + " (" + plan.reason + state + ")";
      }
    }
    return std::string();
  };
  // The drop file configuration line 1 names, once start-up has read the
  // kit's lines, is read from the kept copy.
  std::optional<std::string> configured;
  if (!host.keptDropFile.empty()) {
    disk.Redirect([&door, &configured,
                   kept = host.keptDropFile](const std::string& path) {
      if (!configured && door.run.config) configured = door.state.DropFilePath;
      return configured && path == *configured ? kept : path;
    });
  }
  CheckOutcome outcome = CheckDoor(door, disk, link, line, terminal, host);
  text = CheckText(outcome);
  return outcome.wouldRun ? 0 : 1;
}

}  // namespace check
