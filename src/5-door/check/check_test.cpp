// SPDX-License-Identifier: MIT
// Tests of the self-check on the fake PC: the facts, their order, and that
// nothing is written, started or sent.
#include "check/check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "check/dry_run.h"
#include "fixtures.h"
#include "run_door.h"
#include "tarvel/line_file.h"
#include "test_door.h"

namespace check {
namespace {

// Takes the console sentence from the serial code itself, so a change of its wording does not
// break these tests. Only the ending after the colon is pinned here, as part of the check's
// "problem" fact.
std::string SystemConsoleProblemFor(const std::string& device) {
  return serial::SystemConsoleProblem(device) +
         ": the door would find no caller and end at once";
}

constexpr const char* kKitLines = "DOOR.SYS\r\nDemo BBS\r\nJoe\r\nSysop\r\n";

// The fake PC with the self-check's dry run over it: reads reach the fake
// disk, writes and programs are captured, the link is never opened.
struct DryRunPc {
  // Must stay the first member: members are initialised in the order they are declared, and the
  // dry-run DOS and disk below are built from t.dos and t.disk, as the door is from all of them.
  fakes::TestDoor t;
  DryRunDos dry{t.dos};
  DryRunDisk dryDisk{t.disk};
  UnopenedLink link;
  // Built last, since its platform takes every member above. The clock, the video, both consoles
  // and the journal are the fake PC's own; DOS, the disk and the link are the dry-run ones, so
  // whatever the door writes, starts or sends goes through those three.
  tarvel::Door door{dosio::Platform{t.clock, t.video, t.cons, t.console, dry,
                                    dryDisk, link, t.journal}};
};

// The self-check on the fake PC: the door's procedures on a dry run over
// the fake DOS of a scratch folder, with a link that is never opened. Every
// check must leave the folder as it was, start no program and send nothing.
class Check : public ::testing::Test {
 protected:
  // Runs the check once and holds it to its promise on the way: the disk is compared before and
  // after, and the fake DOS must have started no program and the link sent no byte. A test that
  // goes through here gets these assertions for free; one that calls CheckDoor directly has to
  // make its own.
  CheckOutcome Run(const std::string& tail = "ZEMBROL.CFG") {
    // Taken before the check starts, and with each file's bytes, so a file rewritten in place is
    // noticed as well as one created or removed.
    std::map<std::string, std::string> before = Files();
    CheckOutcome outcome =
        CheckDoor(door, dryDisk, link, tarvel::ParseCommandLine(tail),
                  [](tarvel::Door&) { return std::string("test terminal"); });
    EXPECT_EQ(Files(), before) << "the check changed the folder";
    EXPECT_TRUE(t.dos.programs.empty());
    EXPECT_EQ(link.SentBytes(), 0u);
    return outcome;
  }

  // The caller of a DOOR.SYS on COM1 with these counters and graphics line.
  void Caller(int downloads, int uploads, const std::string& graphics = "GR",
              const std::string& port = "COM1:") {
    // The argument order turns round here: Caller takes downloads first, DoorSysFor takes uploads
    // first. Caller(7, 2) therefore makes a drop file with 2 uploads and 7 downloads, a quotient
    // of 7 / 2 = 3.5.
    std::vector<std::string> lines = tarvel::SplitLines(
        fakes::DoorSysFor(port, "JOHN DOE", uploads, downloads));
    lines[19] = graphics;
    t.WriteFile("DOOR.SYS", fakes::CrLfLines(lines));
  }
  // Writes the configuration as the kit lines, then the limit, the post setting, conference 7 and
  // the exempt entries VIP, FRIEND and COSYSOP. The kit lines passed in must end in CR LF, or the
  // limit would run on into the last of them.
  void Settings(const std::string& limit, const std::string& post,
                const std::string& kitLines = kKitLines) {
    t.WriteFile("ZEMBROL.CFG", kitLines + limit + "\r\n" + post +
                                   "\r\n7\r\nVIP\r\nFRIEND\r\nCOSYSOP\r\n");
  }

  // Every file on the test PC's disk with its bytes.
  std::map<std::string, std::string> Files() const { return t.disk.Files(); }

  // Has to come before the four references below, which are bound to its members when the fixture
  // is built. They only let the tests write t or door instead of pc.t or pc.door.
  DryRunPc pc;
  fakes::TestDoor& t = pc.t;
  DryRunDisk& dryDisk = pc.dryDisk;
  UnopenedLink& link = pc.link;
  tarvel::Door& door = pc.door;
};

// The value of the first fact of that name, or "(absent)".
std::string Value(const CheckOutcome& outcome, const std::string& name) {
  // Stops at the first match. For a name told more than once, such as "file read", "warning" or
  // "problem", the later values need Values or a loop over the facts.
  for (const CheckFact& fact : outcome.facts)
    if (fact.name == name) return fact.value;
  // A marker instead of an empty string, so that a fact which was not told differs from one told
  // with an empty value, and a table can expect absence like any other value.
  return "(absent)";
}

// Keeps order and repeats, so that comparing the result with a list checks the sequence of the
// facts as well as their presence.
std::vector<std::string> Names(const CheckOutcome& outcome) {
  std::vector<std::string> names;
  for (const CheckFact& fact : outcome.facts) names.push_back(fact.name);
  return names;
}

// Covers the full list of facts for a denied caller: 2400 kilobytes down against 250 up gives 9.6,
// above the limit of 5. That is why NOWAY.TXT, POSTMSTR and the screen file appear among the
// names.
TEST_F(Check, TellsWhatTheDoorLearntInTheirOrder) {
  t.dos.environment["PCBNODE"] = "2";
  t.WriteFile("node2/Door.Sys",
              fakes::DoorSysFor("COM2:", "JOHN DOE", 250, 2400));
  Settings("5", "N", "node%PCBNODE%/door.sys\r\nDemo BBS\r\nJoe\r\nSysop\r\n");
  CheckOutcome outcome = Run("zembrol.cfg /5");
  EXPECT_TRUE(outcome.wouldRun);
  std::string folder = t.Folder().string();
  // Compares the whole list, so a fact added, dropped, renamed or moved fails here; a change to
  // what the check tells has to be made in this list too. "file read" stands twice, once for the
  // configuration and once for the drop file.
  EXPECT_EQ(
      Names(outcome),
      (std::vector<std::string>{
          "command line", "run", "configuration", "drop file",
          "drop file on disk", "format", "caller", "upload kilobytes",
          "download kilobytes", "security level", "minutes left",
          "graphics mode", "com port", "speed", "caller at the BBS's console",
          // JOHN DOE is the example's caller.
          "warning", "settings from configuration line", "ratio limit",
          "post messages", "message conference", "exempt entry 1",
          "exempt entry 2", "exempt entry 3", "quotient", "decision",
          "NOWAY.TXT", "POSTMSTR", "screen file", "link", "link device",
          "link speaks", "sysop terminal", "file read", "file read",
          "result"}));
  // Only values are checked here, looked up by name, and facts left out of the map are not
  // compared. The repeated "file read" yields its first value, the configuration.
  std::map<std::string, std::string> expected{
      {"command line", "ZEMBROL.CFG /5"},
      {"run", "link on the serial port (UART)"},
      {"configuration", "ZEMBROL.CFG = " + folder + "/ZEMBROL.CFG"},
      // Line 1 upper-cased, the token's value as it stands.
      {"drop file", "NODE2/DOOR.SYS"},
      {"drop file on disk", folder + "/node2/Door.Sys"},
      {"format", "DOOR.SYS"},
      {"caller", "JOHN DOE"},
      {"upload kilobytes", "250"},
      {"download kilobytes", "2400"},
      {"security level", "20"},
      {"minutes left", "60"},
      {"graphics mode", "colour (-1)"},
      {"com port", "2"},
      {"speed", "38400"},
      {"caller at the BBS's console", "no"},
      {"settings from configuration line", "5"},
      {"ratio limit", "5"},
      {"post messages", "\"N\""},
      {"message conference", "\"7\""},
      {"exempt entry 3", "\"COSYSOP\""},
      {"link", "TARVEL_COM2=/dev/ttyS1 (unset: the default)"},
      {"link speaks", "plain bytes"},
      {"sysop terminal", "test terminal"},
      {"file read", folder + "/ZEMBROL.CFG"},
      {"result", "the door would run"},
  };
  for (const auto& [name, value] : expected)
    EXPECT_EQ(Value(outcome, name), value) << name;
  EXPECT_EQ(outcome.facts[outcome.facts.size() - 2].value,
            folder + "/node2/Door.Sys");
}

// All the cases use 7 downloads against 2 uploads and a limit of 3, so the quotient of 3.5 always
// denies. What varies is what the denial would do: the post setting, whether POSTMSTR is found,
// the graphics line and whether the screen files exist.
TEST_F(Check, DenialTellsPostmasterAndScreenFile) {
  struct Case {
    const char* what;
    std::string post;
    bool postmasterThere;
    std::string graphics;
    bool screenThere;
    std::string postmaster;  // the POSTMSTR fact
    // "{}" stands for the case's scratch folder, whose path is known only once the loop has made
    // it.
    std::string screen;      // the screen file fact
  } cases[] = {
      {"posted, found, colour", "Y", true, "GR", true,
       "run twice: /fake/bin/POSTMSTR", "ZEMBROL.ANS = {}/ZEMBROL.ANS"},
      {"posted, not found, plain", "Y", false, "NG", true,
       "not found on PATH: the door shows \"Bad command or file name\" and "
       "goes on",
       "ZEMBROL.ASC = {}/zembrol.asc"},
      {"lower-case y, screen missing", "y", true, "GR", false,
       "not run: post messages is not \"Y\"",
       "ZEMBROL.ANS = {}/ZEMBROL.ANS (missing: the caller sees \"File not "
       "found!\")"},
  };
  for (const Case& c : cases) {
    DryRunPc run;  // a folder of its own for each case
    fakes::TestDoor& fresh = run.t;
    std::vector<std::string> lines =
        tarvel::SplitLines(fakes::DoorSysFor("COM1:", "JOHN DOE", 2, 7));
    lines[19] = c.graphics;
    fresh.WriteFile("DOOR.SYS", fakes::CrLfLines(lines));
    fresh.WriteFile("ZEMBROL.CFG", std::string(kKitLines) + "3\r\n" + c.post +
                                       "\r\n7\r\nVIP\r\nFRIEND\r\nCOSYSOP\r\n");
    // Both files are written together, so the choice between them must come from the graphics line
    // and not from which one exists: GR takes ZEMBROL.ANS, NG takes ZEMBROL.ASC. The second is
    // stored in lower case, and the fact must show that spelling.
    if (c.screenThere) {
      fresh.WriteFile("ZEMBROL.ANS", "art");
      fresh.WriteFile("zembrol.asc", "text");
    }
    // Makes the fake DOS fail to find the program. The lower-case "y" case leaves it findable, so
    // "not run" there can only come from the setting, which must be exactly "Y".
    if (!c.postmasterThere) fresh.dos.missingPrograms = {"POSTMSTR"};
    CheckOutcome outcome =
        CheckDoor(run.door, run.dryDisk, run.link,
                  tarvel::ParseCommandLine("ZEMBROL.CFG"),
                  [](tarvel::Door&) { return std::string("none"); });
    std::string folder = fresh.Folder().string();
    std::string screen = c.screen;
    // Every screen text in the table must hold "{}": without it find gives npos, and replace would
    // throw std::out_of_range.
    screen.replace(screen.find("{}"), 2, folder);
    // True for each case: a denial is ordinary work for the door, and neither an absent POSTMSTR
    // nor an absent screen file stops it from running.
    EXPECT_TRUE(outcome.wouldRun) << c.what;
    EXPECT_EQ(Value(outcome, "quotient"),
              "3.5 (7 / 2, a counter of 0 counting as 1), limit 3")
        << c.what;
    EXPECT_EQ(Value(outcome, "decision"),
              "denied: the quotient is above the limit")
        << c.what;
    EXPECT_EQ(Value(outcome, "NOWAY.TXT"),
              "would be written: " + folder + "/NOWAY.TXT")
        << c.what;
    EXPECT_EQ(Value(outcome, "POSTMSTR"), c.postmaster) << c.what;
    EXPECT_EQ(Value(outcome, "screen file"), screen) << c.what;
    // The command lines are told whenever post messages is "Y", even when POSTMSTR is not on PATH;
    // with "y" they are left out.
    EXPECT_EQ(Value(outcome, "POSTMSTR command 2") != "(absent)", c.post == "Y")
        << c.what;
    // Nothing of the denial happened.
    EXPECT_FALSE(fresh.FileExists("NOWAY.TXT")) << c.what;
    // Checked also for the case told as "run twice": the programs the door would start are
    // captured by the dry run and do not reach the fake DOS.
    EXPECT_TRUE(fresh.dos.programs.empty()) << c.what;
  }
}

// Values of every fact of that name, in order.
std::vector<std::string> Values(const CheckOutcome& outcome,
                                const std::string& name) {
  // Stays empty when no fact has the name, so comparing it with an empty list asserts that nothing
  // of the kind was told.
  std::vector<std::string> values;
  for (const CheckFact& fact : outcome.facts)
    if (fact.name == name) values.push_back(fact.value);
  return values;
}

// The host as the check looks at it, told by the test: which paths the
// door's user may write, whether the link's device is the system's console,
// its carrier, and what standard input is.
struct FakeHost {
  // Looked up by the exact path the check asks about, so a case lists just the paths it wants
  // refused. The door's own folder is asked about as "/", not as the scratch folder's path.
  std::map<std::string, bool> writable{};  // by path; missing: writable
  bool console = false;
  std::string carrier = "present (DCD is on)";
  std::string input{};
  bool linkedLog = false;  // TARVEL.ERR is a symbolic link
  bool linkThere = true;   // the link's device or descriptor
  std::string journal{};   // where the journal goes ("": not looked at)
  // The probes capture this object and read its fields when they are called, so it must outlive
  // the CheckHost it returns. The journal text and the user name are copied instead, and later
  // changes to the field do not reach a CheckHost already made.
  CheckHost Host() const {
    CheckHost host;
    host.linkThere = [this](const serial::LinkName&) { return linkThere; };
    host.journal = journal;
    host.standardError = [] { return std::string("a terminal"); };
    host.user = "user id 1000";
    // The second argument, whether the path is a folder, is ignored: the map answers for files and
    // folders alike.
    host.writable = [this](const std::string& path, bool) {
      auto found = writable.find(path);
      return found == writable.end() || found->second;
    };
    host.isSystemConsole = [this](const std::string&) { return console; };
    host.carrier = [this](const serial::LinkName&) { return carrier; };
    host.standardInput = [this] { return input; };
    // Answers yes for the error log alone, so with linkedLog set no other path turns into a link.
    host.isSymbolicLink = [this](const std::string& path) {
      return linkedLog && path.ends_with("TARVEL.ERR");
    };
    return host;
  }
};

// The warnings for the example node's line 1 (DOOR.SYS, in the door's own
// folder) and its caller.
const std::vector<std::string> kExampleNodeWarnings = {
    "configuration line 1 has no node token (%PCBNODE% or %WCNODEID%): every "
    "node reads the same drop file",
    "the drop file DOOR.SYS is in the door's own folder /: a BBS writes its "
    "drop file in a folder of its own (line 1 of the example node names the "
    "example's DOOR.SYS)",
    "the caller is JOHN DOE, the example node's own caller: is line 1 still "
    "the example's drop file? Every caller would be judged as JOHN DOE and "
    "his file written back"};

// What the run needs of the host: a folder the door cannot write, or the
// system's console as the link, makes it fail (exit 1) with the problem
// named; what only looks wrong is a warning and the door would run.
TEST(CheckHostProbes, NameWhatTheRunNeeds) {
  // The defaults of FakeHost describe a host where all is well, and each later case changes only
  // the fields it names. The refused "/" gives two problems from one cause, because DOOR.SYS lies
  // in the door's own folder and its write-back needs that folder as well.
  struct Case {
    const char* what;
    FakeHost host;
    bool wouldRun;
    std::vector<std::string> problems;
    std::vector<std::string> warnings;
    // Only the facts a case cares about. In the console case the carrier is expected to be absent
    // although the probe has one to give: it is not told for a link that is never opened.
    std::map<std::string, std::string> facts;
  } cases[] = {
      {"all is well",
       {},
       true,
       {},
       {},
       {{"door's folder",
         "/: writable by user id 1000 (NOWAY.TXT, TARVEL.ERR)"},
        {"link carrier", "present (DCD is on)"},
        {"write-back", "/DOOR.SYS: its folder / is writable by user id 1000"},
        {"result", "the door would run"}}},
      {"the door's folder not writable",
       {.writable = {{"/", false}}},
       false,
       {"the door's folder / is not writable by user id 1000: NOWAY.TXT (for "
        "a denied caller) and TARVEL.ERR cannot be written there",
        "the drop file cannot be written back: its folder / is not writable "
        "by user id 1000 (the run would end in error 70 at its end)"},
       {},
       {{"result", "the door would start, but fail: see the problems above"}}},
      {"TARVEL.ERR a symbolic link",
       {.linkedLog = true},
       true,
       {},
       {"/TARVEL.ERR is a symbolic link: the door never writes through one, "
        "so its error lines would go to the system journal instead"},
       {{"result", "the door would run"}}},
      {"the system's console as the link, the caller on a pty",
       {.console = true, .input = "a pty"},
       false,
       {SystemConsoleProblemFor("/dev/ttyS0")},
       {"standard input is a pty, as a BBS hands over its caller, but the "
        "link is the default serial device /dev/ttyS0: if the BBS passes the "
        "caller on standard input, add /FD to the command line (or set "
        "TARVEL_COM1=stdio)"},
       {{"link device", "the system's console: never opened as the link"},
        {"link carrier", "(absent)"}}},
  };
  for (const Case& c : cases) {
    DryRunPc run;
    std::vector<std::string> lines =
        tarvel::SplitLines(fakes::DoorSysFor("COM1:", "JOHN DOE", 2, 7));
    run.t.WriteFile("DOOR.SYS", fakes::CrLfLines(lines));
    run.t.WriteFile("ZEMBROL.CFG", std::string(kKitLines) +
                                       "3\r\nN\r\n7\r\nVIP\r\nFRIEND\r\n"
                                       "COSYSOP\r\n");
    CheckOutcome outcome = CheckDoor(
        run.door, run.dryDisk, run.link,
        tarvel::ParseCommandLine("ZEMBROL.CFG"),
        [](tarvel::Door&) { return std::string("none"); }, c.host.Host());
    EXPECT_EQ(outcome.wouldRun, c.wouldRun) << c.what;
    // Compares the full list in order, so a problem nobody expected fails the case as surely as
    // one left out.
    EXPECT_EQ(Values(outcome, "problem"), c.problems) << c.what;
    // The cases run on the example node's line 1 and caller, which the
    // check warns of first.
    std::vector<std::string> warnings = kExampleNodeWarnings;
    warnings.insert(warnings.end(), c.warnings.begin(), c.warnings.end());
    EXPECT_EQ(Values(outcome, "warning"), warnings) << c.what;
    for (const auto& [name, value] : c.facts)
      EXPECT_EQ(Value(outcome, name), value) << c.what << ": " << name;
  }
}

// 7 / 2 = 3.5 is above the limit of 3 and post messages is "Y", so both commands are told. They
// are compared whole, switches and spacing included.
TEST_F(Check, PostmasterCommandsAreTheDoorsOwn) {
  Caller(7, 2);
  Settings("3", "Y");
  CheckOutcome outcome = Run();
  EXPECT_EQ(Value(outcome, "POSTMSTR command 1"),
            "POSTMSTR /C:7 /I:Zembrol.IMP /T:JOHN DOE /F:SYSOP /S:Door Access "
            "/P");
  EXPECT_EQ(Value(outcome, "POSTMSTR command 2"),
            "POSTMSTR /C:7 /I:NOWAY.TXT /T:JOE SYSOP /F:BADBOY /S:User "
            "BUSTED! /P");
}

TEST_F(Check, AllowedAndExemptCallersAreToldWithoutADenial) {
  // Within the limit.
  Caller(6, 2);
  // The boundary: 6 / 2 = 3 equals the limit of 3 and is allowed, since only a quotient above the
  // limit denies. Post messages is "Y" all the same, to show that an allowed caller gets no
  // POSTMSTR fact.
  Settings("3", "Y");
  CheckOutcome allowed = Run();
  EXPECT_EQ(Value(allowed, "decision"),
            "allowed: the quotient is not above the limit");
  EXPECT_EQ(Value(allowed, "screen file"), "(absent)");
  EXPECT_EQ(Value(allowed, "POSTMSTR"), "(absent)");
  EXPECT_TRUE(allowed.wouldRun);
}

TEST_F(Check, ExemptionNamesItsEntry) {
  // USERINFO.DAT's line 12 against the entries, with its DOOR.SYS beside it.
  Caller(7, 2);
  std::vector<std::string> info =
      tarvel::SplitLines(fakes::ExampleFile("USERINFO.DAT"));
  info[11] = "friend";
  t.WriteFile("userinfo.dat", fakes::CrLfLines(info));
  Settings("3", "Y", "USERINFO.DAT\r\nDemo BBS\r\nJoe\r\nSysop\r\n");
  CheckOutcome outcome = Run();
  EXPECT_EQ(Value(outcome, "format"), "USERINFO.DAT");
  EXPECT_EQ(Value(outcome, "decision"),
            "exempt by exempt entry 2 (USERINFO.DAT line 12 is \"friend\")");
  // Both files the reader took, in order.
  std::vector<std::string> read;
  for (const CheckFact& fact : outcome.facts)
    if (fact.name == "file read") read.push_back(fact.value);
  std::string folder = t.Folder().string();
  EXPECT_EQ(read, (std::vector<std::string>{folder + "/ZEMBROL.CFG",
                                            folder + "/DOOR.SYS",
                                            folder + "/userinfo.dat"}));
}

// A run that would end in an error report or a start-up notice: the report's
// number, text and line, the line of the configuration at fault, and the
// TARVEL.ERR line it would append (nothing is appended).
TEST_F(Check, FaultsNameTheirReportAndConfigurationLine) {
  std::string gtUser = "GTUSER.BBS\r\nDemo BBS\r\nJoe\r\nSysop\r\n2\r\n3\r\n";
  struct Case {
    const char* what;
    std::optional<std::string> config;  // nullopt: no configuration file
    std::string report;                 // "" for a notice
    std::string line;                   // configuration line at fault
  } cases[] = {
      {"no configuration file", std::nullopt, "53 \"File not found\" in line 8",
       "(absent)"},
      {"three kit lines", "DOOR.SYS\r\nDemo BBS\r\nJoe\r\n",
       "62 \"Input Past End\" in line 9", "4 (the file ends before it)"},
      {"settings end early", std::string(kKitLines) + "3\r\nY\r\n",
       "62 \"Input Past End\" in line 4", "7 (the file ends before it)"},
      {"limit out of range",
       std::string(kKitLines) + "99999999999\r\nY\r\n7\r\nA\r\nB\r\nC\r\n",
       "6 \"Overflow\" in line 4", "5 \"99999999999\""},
      {"two settings on one line",
       std::string(kKitLines) + "3, Y\r\n7\r\nVIP\r\nFRIEND\r\n",
       "62 \"Input Past End\" in line 4", "9 (the file ends before it)"},
      {"limit out of range after the GTUSER.BBS lines",
       gtUser + "99999999999\r\nY\r\n7\r\nA\r\nB\r\nC\r\n",
       "6 \"Overflow\" in line 4", "7 \"99999999999\""},
      {"a name that fits no format",
       "DOOR.BAK\r\nDemo BBS\r\nJoe\r\nSysop\r\n3\r\n", "", "1 \"DOOR.BAK\""},
  };
  for (const Case& c : cases) {
    DryRunPc run;  // a folder of its own for each case
    fakes::TestDoor& fresh = run.t;
    // Both drop files that the table's configurations name are there, so a failure can only come
    // from the configuration and not from an absent drop file.
    fresh.WriteFile("DOOR.SYS", fakes::DoorSysFor("COM1:", "JOHN DOE", 2, 7));
    fresh.WriteFile("GTUSER.BBS", fakes::ExampleFile("GTUSER.BBS"));
    if (c.config) fresh.WriteFile("ZEMBROL.CFG", *c.config);
    CheckOutcome outcome =
        CheckDoor(run.door, run.dryDisk, run.link,
                  tarvel::ParseCommandLine("ZEMBROL.CFG"),
                  [](tarvel::Door&) { return std::string("none"); });
    EXPECT_FALSE(outcome.wouldRun) << c.what;
    EXPECT_EQ(Value(outcome, "configuration line at fault"), c.line) << c.what;
    // An empty report marks the case that ends in the start-up notice: no error number is told,
    // and the result speaks of a notice instead of a report.
    if (c.report.empty()) {
      EXPECT_EQ(Value(outcome, "error report"), "(absent)") << c.what;
      EXPECT_EQ(Value(outcome, "notice"),
                "Configuration error!  You must specify the path to one of "
                "the following:")
          << c.what;
      EXPECT_EQ(Value(outcome, "result"),
                "the door would end at start-up with this notice")
          << c.what;
    } else {
      EXPECT_EQ(Value(outcome, "error report"), c.report) << c.what;
      std::string number = c.report.substr(0, c.report.find(' '));
      std::string place = c.report.substr(c.report.rfind(' ') + 1);
      // rfind from position 0 gives 0 only when the text begins with this prefix. What follows "ON
      // " is left uncompared.
      EXPECT_EQ(Value(outcome, "TARVEL.ERR line")
                    .rfind("Tarvelin: ERROR #  " + number + "  in Line " +
                               place + "  ON ",
                           0),
                0u)
          << c.what;
      EXPECT_EQ(Value(outcome, "result"),
                "the door would end in this error report")
          << c.what;
    }
    EXPECT_FALSE(fresh.FileExists("TARVEL.ERR")) << c.what;
  }
}

TEST_F(Check, MissingDropFileIsItsReaderReport) {
  Settings("3", "Y", "NODE%PCBNODE%/DOOR.SYS\r\nDemo BBS\r\nJoe\r\nSysop\r\n");
  t.dos.environment["PCBNODE"] = "7";
  CheckOutcome outcome = Run();
  EXPECT_EQ(Value(outcome, "drop file"), "NODE7/DOOR.SYS");
  EXPECT_EQ(Value(outcome, "drop file on disk"),
            t.Folder().string() + "/NODE7/DOOR.SYS (missing)");
  EXPECT_EQ(Value(outcome, "error report"), "53 \"File not found\" in line 30");
  // The configuration is right; the BBS did not write the file.
  EXPECT_EQ(Value(outcome, "configuration line at fault"), "(absent)");
  EXPECT_EQ(Value(outcome, "caller"), "(absent)");
  EXPECT_FALSE(outcome.wouldRun);
}

TEST_F(Check, LocalRunReadsTheSettingsOnly) {
  // No DOOR.SYS is written, so the run passes only if none is needed. A counter of 0 counts as 1,
  // which keeps the quotient above the limit of 0, and the local run is denied.
  Settings("0", "N");
  CheckOutcome outcome = Run("ZEMBROL.CFG LOCAL");
  EXPECT_EQ(Value(outcome, "run"),
            "local test run (LOCAL): no drop file, no link");
  EXPECT_EQ(Value(outcome, "drop file"), "(absent)");
  EXPECT_EQ(Value(outcome, "caller"), "SysOp");
  EXPECT_EQ(Value(outcome, "decision"),
            "denied: the quotient is above the limit");
  EXPECT_EQ(Value(outcome, "link"), "none: the caller is at the BBS's console");
  EXPECT_TRUE(outcome.wouldRun);

  CheckOutcome missing = Run("NOPE.CFG LOCAL");
  EXPECT_EQ(Value(missing, "error report"), "52 \"Bad File Number\" in line 4");
  EXPECT_FALSE(missing.wouldRun);
}

// LOCAL is found anywhere in the command line, also inside the
// configuration file's path: the check says where, and warns when it
// stands inside a longer word.
TEST_F(Check, LocalSwitchIsToldWhereItWasFound) {
  t.MakeFolder("usr/local");
  t.WriteFile(
      "usr/local/zembrol.cfg",
      std::string(kKitLines) + "5\r\nN\r\n7\r\nVIP\r\nFRIEND\r\nCOSYSOP\r\n");
  // Columns count from 1: "USR/" fills the first four, so LOCAL begins at column 5. The /FD after
  // it changes nothing, as the local test run has no link.
  CheckOutcome inside = Run("usr/local/zembrol.cfg /FD");
  EXPECT_EQ(Value(inside, "run"),
            "local test run (LOCAL): no drop file, no link");
  EXPECT_EQ(Value(inside, "LOCAL switch"),
            "found in \"USR/LOCAL/ZEMBROL.CFG\" at column 5 of the command "
            "line");
  EXPECT_EQ(Value(inside, "warning"),
            "LOCAL stands inside \"USR/LOCAL/ZEMBROL.CFG\", so this is a local "
            "test run with no drop file and no caller; keep LOCAL out of the "
            "configuration file's path");

  Settings("5", "N");
  // "ZEMBROL.CFG" and a space take 12 columns, so LOCAL is at 13. Standing as a word of its own,
  // it is told but not warned of.
  CheckOutcome alone = Run("ZEMBROL.CFG local");
  EXPECT_EQ(Value(alone, "LOCAL switch"),
            "found in \"LOCAL\" at column 13 of the command line");
  EXPECT_EQ(Value(alone, "warning"), "(absent)");
}

TEST_F(Check, LinkIsNamedNotOpened) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> environment;
    std::string tail;
    std::string port;  // DOOR.SYS line 1
    std::string link;
    // "(any)" leaves the value unchecked: whether /dev/ttyS2 exists depends on the machine the
    // tests run on.
    std::string device;
  } cases[] = {
      {"a port by default",
       {},
       "ZEMBROL.CFG",
       "COM3:",
       "TARVEL_COM3=/dev/ttyS2 (unset: the default)",
       "(any)"},
      {"a device that is not there",
       {{"TARVEL_COM1", "/no/such/tty"}},
       "ZEMBROL.CFG",
       "COM1:",
       "TARVEL_COM1=/no/such/tty",
       "missing"},
      {"a file that is no device",
       {{"TARVEL_COM1", "DOOR.SYS"}},
       "ZEMBROL.CFG",
       "COM1:",
       "TARVEL_COM1=DOOR.SYS",
       "exists, but is no terminal device"},
      {"a connection to the BBS",
       {{"TARVEL_COM1", "tcp:127.0.0.1:5000"}},
       "ZEMBROL.CFG",
       "COM1:",
       "TARVEL_COM1=tcp:127.0.0.1:5000",
       "a connection the door makes to 127.0.0.1 port 5000 (not tried)"},
      {"a socket the BBS did not leave open",
       {{"TARVEL_COM1", "fd:987"}},
       "ZEMBROL.CFG",
       "COM1:",
       "TARVEL_COM1=fd:987",
       "descriptor 987 is not open here (the BBS leaves it open for the "
       "door)"},
      {"FOSSIL",
       {},
       "ZEMBROL.CFG /FD",
       "COM1:",
       "TARVEL_FOSSIL=stdio (unset: the default)",
       "standard input and output"},
      {"a caller at the BBS's console",
       {},
       "ZEMBROL.CFG",
       "COM0:",
       "none: the caller is at the BBS's console",
       "(absent)"},
  };
  // A link's device is the host's, never a file of the door's disk: the
  // cases look for it in a scratch folder made the current directory.
  fakes::CurrentFolder host;
  // An ordinary file in the current directory, for the case that sets TARVEL_COM1=DOOR.SYS: it
  // exists, but is no terminal device. The door's own DOOR.SYS is written to the fake disk
  // separately, in the loop.
  host.Write("DOOR.SYS", fakes::DoorSysFor("COM1:", "JOHN DOE", 2, 7));
  for (const Case& c : cases) {
    DryRunPc run;  // a folder of its own for each case
    fakes::TestDoor& fresh = run.t;
    fresh.dos.environment = c.environment;
    fresh.WriteFile("DOOR.SYS", fakes::DoorSysFor(c.port, "JOHN DOE", 2, 7));
    fresh.WriteFile("ZEMBROL.CFG", std::string(kKitLines) +
                                       "3\r\nN\r\n7\r\nVIP\r\nA\r\nB\r\n");
    CheckOutcome outcome = CheckDoor(
        run.door, run.dryDisk, run.link, tarvel::ParseCommandLine(c.tail),
        [](tarvel::Door&) { return std::string("none"); });
    // True even for a device that is not there or a descriptor that is not open: no host is given
    // here, so the check only describes the link. It becomes a problem when the linkThere probe is
    // given, as in the table of mistakes.
    EXPECT_TRUE(outcome.wouldRun) << c.what;
    EXPECT_EQ(Value(outcome, "link"), c.link) << c.what;
    if (c.device != "(any)") {
      EXPECT_EQ(Value(outcome, "link device"), c.device) << c.what;
    }
    EXPECT_EQ(run.link.SentBytes(), 0u) << c.what;
  }
}

// Every mistake of the link or of line 1 the check can see: a link that
// cannot be had is a problem (exit 1); a line 1 that is no token, names no
// node or stays the example's, and the example's caller, are warnings.
TEST(CheckMistakes, LinksThatCannotWorkAndLineOnesThatMayNotBeMeant) {
  // Any caller but JOHN DOE will do: that name alone would add the warning about the example's
  // caller to each case.
  const std::string kJane = "JANE CALLER";
  const std::string kTokens =
      "(the tokens are %PCBDRIVE%, %PCBDIR%, "
      "%PCBNODE%, %WCNODEID%)";
  struct Case {
    const char* what;
    std::string lineOne;
    std::string caller;
    std::map<std::string, std::string> environment;
    bool linkThere;
    std::vector<std::string> problems;
    std::vector<std::string> warnings;
  } cases[] = {
      {"all is well",
       "NODE%PCBNODE%/DOOR.SYS",
       kJane,
       {{"PCBNODE", "1"}, {"TARVEL_COM1", "/dev/ttyS0"}},
       true,
       {},
       {}},
      {"a link form the door does not take",
       "NODE%PCBNODE%/DOOR.SYS",
       kJane,
       {{"PCBNODE", "1"}, {"TARVEL_COM1", "tcp:127.0.0.1"}},
       true,
       {"TARVEL_COM1=tcp:127.0.0.1 is not a link form the door takes (a "
        "device, stdio, fd:<k> or tcp:<host>:<port>): the door would find no "
        "caller"},
       {}},
      {"a device that does not exist",
       "NODE%PCBNODE%/DOOR.SYS",
       kJane,
       {{"PCBNODE", "1"}, {"TARVEL_COM1", "/dev/ttyS9"}},
       false,
       {"the link's device /dev/ttyS9 does not exist: the door would find no "
        "caller"},
       {}},
      {"a descriptor that is not open",
       "NODE%PCBNODE%/DOOR.SYS",
       kJane,
       {{"PCBNODE", "1"}, {"TARVEL_COM1", "fd:3"}},
       false,
       {"the link's descriptor 3 is not open (the BBS must leave it open for "
        "the door: run the check as the BBS starts the door): the door would "
        "find no caller"},
       {}},
      {"a misspelt token",
       "NODE%PCBNOD%/DOOR.SYS",
       kJane,
       {{"TARVEL_COM1", "/dev/ttyS0"}},
       true,
       {},
       {"configuration line 1 holds %PCBNOD%, which is no token: it stays in "
        "the path as it stands " +
            kTokens,
        "configuration line 1 has no node token (%PCBNODE% or %WCNODEID%): "
        "every node reads the same drop file"}},
      {"percent signs that make no word",
       "NODE%%/100%/%PCBNODE%/DOOR.SYS",
       kJane,
       {{"PCBNODE", "1"}, {"TARVEL_COM1", "/dev/ttyS0"}},
       true,
       {},
       {}},
      {"the example node's line 1 and caller",
       "DOOR.SYS",
       "JOHN DOE",
       {{"TARVEL_COM1", "/dev/ttyS0"}},
       true,
       {},
       kExampleNodeWarnings},
  };
  for (const Case& c : cases) {
    DryRunPc run;
    run.t.dos.environment = c.environment;
    // Works out the path the door will look for, so that the drop file is really there:
    // "NODE%PCBNODE%/DOOR.SYS" becomes "NODE1/DOOR.SYS". The misspelt %PCBNOD% is replaced by
    // itself, because the door leaves it in the path. A case with another token or node number
    // needs its pair added here.
    std::string drop = c.lineOne;
    for (const auto& [token, value] :
         {std::pair<std::string, std::string>{"%PCBNODE%", "1"},
          {"%PCBNOD%", "%PCBNOD%"}})
      if (std::size_t at = drop.find(token); at != std::string::npos)
        drop.replace(at, token.size(), value);
    run.t.WriteFile(drop, fakes::DoorSysFor("COM1:", c.caller, 2, 7));
    run.t.WriteFile("ZEMBROL.CFG",
                    c.lineOne +
                        "\r\nDemo BBS\r\nJoe\r\nSysop\r\n3\r\n"
                        "N\r\n7\r\nVIP\r\nFRIEND\r\nCOSYSOP\r\n");
    // Everything else keeps its default, so the folders are writable and the link is not the
    // console; problems in these cases come from the link alone.
    FakeHost host{.linkThere = c.linkThere};
    CheckOutcome outcome = CheckDoor(
        run.door, run.dryDisk, run.link,
        tarvel::ParseCommandLine("ZEMBROL.CFG"),
        [](tarvel::Door&) { return std::string("none"); }, host.Host());
    EXPECT_EQ(Values(outcome, "problem"), c.problems) << c.what;
    EXPECT_EQ(Values(outcome, "warning"), c.warnings) << c.what;
    // Ties the verdict to the problems: one problem is enough to turn it false, and warnings,
    // however many, leave it true.
    EXPECT_EQ(outcome.wouldRun, c.problems.empty()) << c.what;
  }
}

// Where the run's reports would go, as the host says: the journal, standard
// error and TARVEL.ERR, told only when the host was looked at.
TEST(CheckReports, SayWhereTheRunsReportsWouldGo) {
  // Runs the same door twice, with and without a journal text in the host, and expects all three
  // report facts or none of them.
  for (bool looked : {false, true}) {
    DryRunPc run;
    run.t.WriteFile("DOOR.SYS", fakes::DoorSysFor("COM1:", "JANE", 2, 7));
    run.t.WriteFile("ZEMBROL.CFG", std::string(kKitLines) +
                                       "3\r\nN\r\n7\r\nVIP\r\nFRIEND\r\n"
                                       "COSYSOP\r\n");
    FakeHost host{.journal = looked ? "the system journal (syslog ident "
                                      "zembrol, /dev/log)"
                                    : ""};
    CheckOutcome outcome = CheckDoor(
        run.door, run.dryDisk, run.link,
        tarvel::ParseCommandLine("ZEMBROL.CFG"),
        [](tarvel::Door&) { return std::string("none"); }, host.Host());
    EXPECT_EQ(Value(outcome, "reports to the journal"),
              looked ? "the system journal (syslog ident zembrol, /dev/log)"
                     : "(absent)");
    // The fake host gives the standard error probe in both rounds, so its absence in the first
    // shows that the journal text decides whether any of the reports are told.
    EXPECT_EQ(Value(outcome, "reports to standard error"),
              looked ? "a terminal" : "(absent)");
    EXPECT_EQ(Value(outcome, "reports to TARVEL.ERR"),
              looked ? "/TARVEL.ERR (the error trap's lines)" : "(absent)");
  }
}

}  // namespace
}  // namespace check
