// zembrol: the ratio door. The BBS runs it with the configuration file's
// name and its switches; it ends with the exit code for the BBS.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "tarvel/door.h"
#include "tarvel/errors.h"
#include "zembrol/check.h"
#include "zembrol/host_pc.h"
#include "zembrol/ratio_check.h"

int main(int argc, char** argv) {
  // --check CONFIG [switches]: what the door would do, told and not done.
  bool check = argc > 1 && std::string_view(argv[1]) == "--check";
  int first = check ? 2 : 1;
  std::string tail;
  for (int i = first; i < argc; ++i) {
    if (i > first) tail += ' ';
    tail += argv[i];
  }
  if (check) {
    try {
      return zembrol::RunCheck(tail, std::cout);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "zembrol: %s\n", error.what());
      return 1;
    }
  }
  try {
    zembrol::HostPc pc(tail);
    tarvel::Door door(pc.Platform());
    try {
      zembrol::RunRatioCheck(door, tail);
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
