// SPDX-License-Identifier: MIT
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

#include "serial/link_name.h"
#include "serial/system_console.h"
#include "tarvel/command_line.h"

namespace tarvel {
struct Door;
}

namespace check {

class DryRunDisk;
class UnopenedLink;

struct CheckFact {
  std::string name;
  std::string value;
};

struct CheckOutcome {
  std::vector<CheckFact> facts;
  // The door would run to its decision and do its work; false when it would
  // end in an error report or with a notice at start-up, or a problem
  // found on the host (a folder it must write that it cannot, a link that
  // is the system's console) would make it fail.
  bool wouldRun = false;
};

// What the check looks at on the host besides the door's own run, each
// looked at only when it is given (HostProbes gives them all for this
// host; a test gives its own).
struct CheckHost {
  // A kept copy of a drop file to read instead of the one configuration
  // line 1 names (--drop-file): the format, the folders and every other
  // rule stay those of the configured drop file.
  std::string keptDropFile;
  // Whether the user the check runs as may write the file, or create and
  // remove files in the folder.
  std::function<bool(const std::string& path, bool folder)> writable;
  // Who that user is, for the sysop ("user id 1000").
  std::string user;
  // Whether the path is a symbolic link (TARVEL.ERR is never written
  // through one).
  std::function<bool(const std::string& path)> isSymbolicLink;
  // Whether a device node is the system's console.
  std::function<bool(const std::string& device)> isSystemConsole;
  // A link's carrier where it can be read without opening the link ("" where
  // it cannot).
  std::function<std::string(const serial::LinkName& link)> carrier;
  // Whether the link a name gives is there to be had: its device exists,
  // its descriptor is open (a connection is not tried).
  std::function<bool(const serial::LinkName& link)> linkThere;
  // What standard input is when it is what a BBS hands its caller on ("a
  // socket", "a pty"), else "".
  std::function<std::string()> standardInput;
  // Where the run's journal lines would go ("" when not looked at: then no
  // fact of the reports is told).
  std::string journal;
  // What the run would write on standard error, and why.
  std::function<std::string()> standardError;
};

// The probes of this host: its file permissions, its console (where
// `console` says the host names it), and the serial driver's table of its
// ports and their lines at `serialPorts` (readable by root), where a
// serial port's carrier can be read without opening the port.
CheckHost HostProbes(std::string keptDropFile,
                     serial::SystemConsolePaths console = {},
                     std::string serialPorts = "/proc/tty/driver/serial");

// How the sysop's terminal would be chosen for the run the door learnt.
using SysopTerminalTeller = std::function<std::string(tarvel::Door& door)>;

// Runs the door's start-up, settings and decision on `door`, whose platform
// is the dry run `disk` and `link`, and tells what it learnt and decided.
CheckOutcome CheckDoor(tarvel::Door& door, const DryRunDisk& disk,
                       const UnopenedLink& link,
                       const tarvel::CommandLine& commandLine,
                       const SysopTerminalTeller& sysopTerminal,
                       const CheckHost& host = {});

// The facts as the sysop reads them, one "name: value" line each.
std::string CheckText(const CheckOutcome& outcome);

// The self-check on this host: its text for standard output into `text`;
// answers the exit code: 0 when the door would run, 1 when it would not.
int RunCheck(const std::string& rawTail, std::string& text,
             const CheckHost& host = {});

}  // namespace check
