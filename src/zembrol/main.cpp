// zembrol: the ratio door. The BBS runs it with the configuration file's
// name and its switches; it ends with the exit code for the BBS.
#include <cstdio>
#include <exception>
#include <string>

#include "dosio/host_pc.h"
#include "tarvel/command_line.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"
#include "zembrol/ratio_check.h"

int main(int argc, char** argv) {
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
