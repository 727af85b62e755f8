// SPDX-License-Identifier: MIT
// The --help and --version texts of usage.h.
#include "zembrol/usage.h"

#include "zembrol/version.h"

namespace zembrol {
namespace {

// One text, so the program holds no table of pointers to relocate. It opens
// with the manual page's NAME and SYNOPSIS as man renders them at 80
// columns (an end-to-end test renders the page and compares), then gives
// the switches and the environment a line each, as a sysop setting up a
// BBS wants them, and leaves the rest to the manual page.
constexpr char kUsage[] =
    "NAME\n"
    "       zembrol - BBS door that turns away callers over a download ratio\n"
    "\n"
    "SYNOPSIS\n"
    "       zembrol CONFIG [/FD] [/n | * | %IRQ%]\n"
    "       zembrol CONFIG LOCAL\n"
    "       zembrol --check CONFIG [switches] [--drop-file PATH]\n"
    "       zembrol --help\n"
    "       zembrol --version\n"
    "\n"
    "Switches, found anywhere in the upper-cased command line:\n"
    "  LOCAL            a local test run: no drop file, no link\n"
    "  /FD              the link is the FOSSIL one: TARVEL_FOSSIL, or stdio\n"
    "  /n, *            an IRQ number for the serial port (accepted, unused)\n"
    "  %IRQ%            the IRQ number from the environment variable IRQ\n"
    "  --check CONFIG   as the first word: what the door would do, not done\n"
    "  --drop-file PATH after --check: this kept drop file, not line 1's\n"
    "  --help           as the first word: this text\n"
    "  --version        as the first word: the version\n"
    "\n"
    "Environment:\n"
    "  PCBDRIVE, PCBDIR, PCBNODE, WCNODEID  replace their %tokens% in CONFIG\n"
    "  PCBDAT           the path of PCBOARD.DAT (default: beside the drop "
    "file)\n"
    "  IRQ              the IRQ number for %IRQ%\n"
    "  TARVEL_COM<n>    the link for serial port n (default /dev/ttyS<n-1>):\n"
    "    /dev/<device>        a serial port with a modem, or a pty\n"
    "    stdio                standard input and output\n"
    "    fd:<k>               descriptor k, left open by the BBS\n"
    "    tcp:<host>:<port>    a TCP connection to where the BBS waits\n"
    "    ...:raw, ...:telnet  after any of the last three: raw bytes or "
    "telnet\n"
    "  TARVEL_FOSSIL    the link with /FD, in the same forms (default stdio)\n"
    "  TARVEL_CHARSET   auto, utf8, or unset: CP437 to the caller\n"
    "  TARVEL_CONSOLE   the sysop's terminal: a device, or none\n"
    "  TARVEL_JOURNAL   the reports: on (syslog), off, or a syslog socket\n"
    "  TARVEL_STDERR    on: the reports on standard error that is no "
    "terminal\n"
    "  PATH             where POSTMSTR (or postmstr) is found\n"
    "  SHELL            the sysop's shell for F5 (default /bin/sh)\n"
    "  TERM             the type of the sysop's terminal\n"
    "\n"
    "The configuration file, drop files, link forms, sysop keys and exit\n"
    "status: man zembrol\n";

}  // namespace

std::optional<std::string> InformationFor(
    const std::vector<std::string>& words) {
  if (words.empty()) return std::nullopt;
  if (words[0] == "--help") return std::string(kUsage, sizeof kUsage - 1);
  if (words[0] == "--version") return std::string("zembrol ") + kVersion + "\n";
  return std::nullopt;
}

}  // namespace zembrol
