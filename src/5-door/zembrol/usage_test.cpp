// SPDX-License-Identifier: MIT
// Tests of the --help and --version texts.
#include "zembrol/usage.h"

#include <gtest/gtest.h>

#include "zembrol/version.h"

namespace zembrol {
namespace {

// A row pairs the arguments with whether a text comes back. Later words don't matter once the
// first matches, and case must match exactly; the empty row covers the check made before words[0]
// is read.
TEST(Information, OnlyTheFirstWordAsksForIt) {
  struct Case {
    std::vector<std::string> words;
    bool answered;
  } cases[] = {
      {{"--help"}, true},
      {{"--version"}, true},
      {{"--help", "ZEMBROL.CFG"}, true},
      {{}, false},
      {{"ZEMBROL.CFG"}, false},
      {{"ZEMBROL.CFG", "--help"}, false},
      {{"ZEMBROL.CFG", "/FD", "--version"}, false},
      {{"--HELP"}, false},
      {{"-h"}, false},
  };
  for (const Case& c : cases) {
    std::string line;
    // Joined only to identify the failing row in the message.
    for (const std::string& word : c.words) line += word + " ";
    EXPECT_EQ(InformationFor(c.words).has_value(), c.answered) << line;
  }
}

TEST(Information, HelpIsTheSynopsisAndVersionTheVersion) {
  // value() throws on nullopt, so a missing text fails the test here.
  std::string help = InformationFor({"--help"}).value();
  EXPECT_TRUE(help.starts_with("NAME\n")) << help;
  EXPECT_NE(help.find("\nSYNOPSIS\n       zembrol CONFIG "), std::string::npos)
      << help;
  EXPECT_NE(help.find("man zembrol"), std::string::npos) << help;
  // Also guards the length: if sizeof kUsage were used without the - 1, the text would end in a
  // NUL.
  EXPECT_TRUE(help.ends_with("\n"));
  EXPECT_EQ(InformationFor({"--version"}).value(),
            std::string("zembrol ") + kVersion + "\n");
}

}  // namespace
}  // namespace zembrol
