// zembrol --check CONFIG [switches]: what the door would do for the caller
// the BBS has described, told without doing it. The door's own start-up,
// settings and decision run on a dry-run PC (dry_run.h), and what they
// learnt is told as one "name: value" line per fact, in a fixed order: the
// command line, the configuration, the drop file and what was read from
// it, the six settings, the decision and what a denial would do, the link,
// the sysop's terminal, the files read and, when the run would not get
// that far, the error report or notice it would end with.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tarvel/command_line.h"

namespace tarvel {
struct Door;
}

namespace zembrol {

class DryRunDisk;
class UnopenedLink;

struct CheckFact {
  std::string name;
  std::string value;
};

struct CheckOutcome {
  std::vector<CheckFact> facts;
  // The door would run to its decision; false when it would end in an
  // error report or with a notice at start-up.
  bool wouldRun = false;
};

// How the sysop's terminal would be chosen for the run the door learnt.
using SysopTerminalTeller = std::function<std::string(tarvel::Door& door)>;

// Runs the door's start-up, settings and decision on `door`, whose platform
// is the dry run `disk` and `link`, and tells what it learnt and decided.
CheckOutcome CheckDoor(tarvel::Door& door, const DryRunDisk& disk,
                       const UnopenedLink& link,
                       const tarvel::CommandLine& commandLine,
                       const SysopTerminalTeller& sysopTerminal);

// The facts as the sysop reads them, one "name: value" line each.
std::string CheckText(const CheckOutcome& outcome);

// The self-check on this host: its text for standard output into `text`;
// answers the exit code: 0 when the door would run, 1 when it would not.
int RunCheck(const std::string& rawTail, std::string& text);

}  // namespace zembrol
