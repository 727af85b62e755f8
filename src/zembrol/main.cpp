// zembrol: the ratio door. The BBS runs it with the configuration file's
// name and its switches; it ends with the exit code for the BBS. A person
// at a shell may ask it for --help or --version instead.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "dosio/host_pc.h"
#include "tarvel/command_line.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"
#include "zembrol/ratio_check.h"
#include "zembrol/usage.h"

int main(int argc, char** argv) {
  // Answered before the door sets anything up, so no terminal, link or file
  // is touched.
  if (std::optional<std::string> text = zembrol::InformationFor(
          std::vector<std::string>(argv + 1, argv + argc))) {
    std::fputs(text->c_str(), stdout);
    return 0;
  }
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  try {
    tarvel::CommandLine line = tarvel::ParseCommandLine(tail);
    dosio::HostPc pc({.local = line.local, .fossil = line.useFossil == 1});
    tarvel::Door door(pc.Platform());
    try {
      zembrol::RunRatioCheck(door, line);
    } catch (const tarvel::ProgramEnd& end) {
      return end.exitCode;
    }
  } catch (const tarvel::ProgramEnd& end) {
    return end.exitCode;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zembrol: %s\n", error.what());
    return 0;
  }
  return 0;
}
