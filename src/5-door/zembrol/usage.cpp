// The --help and --version texts of usage.h.
#include "zembrol/usage.h"

#include "zembrol/version.h"

namespace zembrol {
namespace {

// The manual page's NAME and SYNOPSIS as man renders them at 80 columns; an
// end-to-end test renders the page and compares.
constexpr const char* kUsageLines[] = {
    "NAME",
    "       zembrol - BBS door that turns away callers over a download ratio",
    "",
    "SYNOPSIS",
    "       zembrol CONFIG [/FD] [/n | * | %IRQ%]",
    "       zembrol CONFIG LOCAL",
    "       zembrol --check CONFIG [switches]",
    "       zembrol --help",
    "       zembrol --version",
    "",
    "The switches, the configuration file, the environment and the exit",
    "status: man zembrol",
};

std::string Usage() {
  std::string text;
  for (const char* line : kUsageLines) text += std::string(line) + "\n";
  return text;
}

}  // namespace

std::optional<std::string> InformationFor(
    const std::vector<std::string>& words) {
  if (words.empty()) return std::nullopt;
  if (words[0] == "--help") return Usage();
  if (words[0] == "--version") return std::string("zembrol ") + kVersion + "\n";
  return std::nullopt;
}

}  // namespace zembrol
