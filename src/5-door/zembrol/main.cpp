// SPDX-License-Identifier: MIT
// zembrol: the ratio door. The BBS runs it with the configuration file's
// name and its switches; it ends with the exit code for the BBS. A person
// at a shell may ask it for --help or --version instead, or for --check:
// what the door would do with that command line.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "dosio/host_pc.h"
#include "serial/hangup_signals.h"
#include "tarvel/command_line.h"
#include "tarvel/door.h"
#include "tarvel/report_error.h"
#include "zembrol/ratio_check.h"
#include "zembrol/usage.h"

namespace {

// The door's very first step, before the C library and the C++ runtime set
// up the rest of the program (static constructors included): the BBS's
// SIGHUP or SIGTERM in the first moments after exec is the carrier going,
// never the signal's default action that would kill the door.
void CatchHangupsFirst(int, char**, char**) {
  serial::CatchHangupsFromTheStart();
}
[[gnu::section(".preinit_array"),
  gnu::used]] void (*const kFirstStep)(int, char**, char**) = CatchHangupsFirst;

}  // namespace

int main(int argc, char** argv) {
  // The handlers are in since the first step; here they are taken over for
  // the run, a signal that came before kept, so that no library installs a
  // handler of its own over them.
  serial::HangupSignals hangupSignals;
  // Answered before the door sets anything up, so no terminal, link or file
  // is touched.
  if (std::optional<std::string> text = zembrol::InformationFor(
          std::vector<std::string>(argv + 1, argv + argc))) {
    std::fputs(text->c_str(), stdout);
    return 0;
  }
  // --check CONFIG [switches]: what the door would do, told and not done.
  bool check = argc > 1 && std::string_view(argv[1]) == "--check";
  int first = check ? 2 : 1;
  std::string tail;
  // --check CONFIG --drop-file PATH: checked against a kept drop file.
  check::CheckHost host = check::HostProbes("");
  bool firstWord = true;
  for (int i = first; i < argc; ++i) {
    if (check && std::string_view(argv[i]) == "--drop-file") {
      if (i + 1 == argc) {
        std::fputs("zembrol: --drop-file needs the kept drop file's path\n",
                   stderr);
        return 1;
      }
      host.keptDropFile = argv[++i];
      continue;
    }
    if (!firstWord) tail += ' ';
    firstWord = false;
    tail += argv[i];
  }
  if (check) {
    // Its text is written with the C library: the door has no C++ streams,
    // whose locale and tables every start of a program holding them sets
    // up and relocates, however little it uses them.
    try {
      std::string text;
      int code = check::RunCheck(tail, text, host);
      std::fwrite(text.data(), 1, text.size(), stdout);
      return code;
    } catch (const std::exception& error) {
      std::fprintf(stderr, "zembrol: %s\n", error.what());
      return 1;
    }
  }
  try {
    tarvel::CommandLine line = tarvel::ParseCommandLine(tail);
    dosio::HostPc pc({.local = line.local, .fossil = line.useFossil == 1});
    tarvel::Door door(pc.Platform());
    // Every end of the run, ProgramEnd or error, is caught there: its exit
    // code is the door's.
    return tarvel::RunToProgramEnd(door,
                                   [&] { zembrol::RunRatioCheck(door, line); });
  } catch (const std::exception& error) {
    // Before the door could be set up, or while its report was made.
    std::fprintf(stderr, "zembrol: %s\n", error.what());
    return 0;
  }
}
