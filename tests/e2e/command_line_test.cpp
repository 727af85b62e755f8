// SPDX-License-Identifier: MIT
// The built door asked about itself at a shell: --help is the first lines
// of its manual page as man shows them, --version the version in the
// page's footer, and neither touches a file of the folder it runs in. An
// empty command line says what is wrong on standard error when there is no
// local screen. The manual page renders without a warning and has every
// section a sysop looks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run_door.h"
#include "tools.h"

namespace {

using fakes::DoorRun;
using fakes::ScratchFolder;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The manual page as a sysop's man shows it at 80 columns.
DoorRun RenderManual(const std::filesystem::path& page) {
  ScratchFolder folder;
  return fakes::RunProgram(folder.Path(),
                           {"man", "--warnings", "-l", page.string()},
                           {{"LC_ALL", "C"},
                            {"MANWIDTH", "80"},
                            {"MANPAGER", "cat"},
                            {"PAGER", "cat"}});
}

std::filesystem::path SourcePage() {
  return fakes::SourceDir() / "man" / "zembrol.1";
}

// Every file below `root` with its bytes and time of change, to see that a
// run left the folder exactly as it was.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(root)) {
    std::string name = std::filesystem::relative(entry.path(), root).string();
    std::string state = entry.is_directory() ? "folder" : "";
    if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      state = bytes.str();
    }
    state += "@" + std::to_string(std::filesystem::last_write_time(entry.path())
                                      .time_since_epoch()
                                      .count());
    files[name] = state;
  }
  return files;
}

TEST(Information, AnsweredWithoutTouchingAFile) {
  struct Case {
    std::vector<std::string> arguments;
    const char* starts;
  } cases[] = {
      {{"--help"}, "NAME\n"},
      {{"--version"}, "zembrol "},
      {{"--help", "ZEMBROL.CFG", "/FD"}, "NAME\n"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    folder.CopyExample();
    folder.Write("TARVEL.ERR", "an earlier line\r\n");
    std::map<std::string, std::string> before = Snapshot(folder.Path());
    DoorRun run = fakes::RunDoor(folder.Path(), c.arguments);
    EXPECT_EQ(run.exitCode, 0) << c.arguments[0];
    EXPECT_TRUE(run.output.starts_with(c.starts)) << run.output;
    EXPECT_EQ(run.errors, "") << c.arguments[0];
    EXPECT_EQ(Snapshot(folder.Path()), before) << c.arguments[0];
  }
}

TEST(Information, HelpIsTheManualPagesNameAndSynopsis) {
  if (!fakes::HaveProgram("man")) GTEST_SKIP() << fakes::MissingTool("man");
  DoorRun page = RenderManual(SourcePage());
  ASSERT_EQ(page.exitCode, 0) << page.errors;
  std::vector<std::string> lines = Lines(page.output);
  // From the NAME heading to the last line of the SYNOPSIS section.
  auto heading = [&](const std::string& name) {
    return std::find(lines.begin(), lines.end(), name) - lines.begin();
  };
  std::size_t first = heading("NAME"), synopsis = heading("SYNOPSIS");
  ASSERT_LT(synopsis, lines.size()) << page.output;
  std::size_t end = synopsis + 1;
  while (end < lines.size() && (lines[end].empty() || lines[end][0] == ' '))
    ++end;
  while (lines[end - 1].empty()) --end;
  std::string expected;
  for (std::size_t i = first; i < end; ++i) expected += lines[i] + "\n";

  ScratchFolder folder;
  DoorRun help = fakes::RunDoor(folder.Path(), {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  ASSERT_TRUE(help.output.starts_with(expected + "\n"))
      << "--help:\n"
      << help.output << "manual page:\n"
      << expected;
  EXPECT_NE(help.output.find("man zembrol", expected.size()), std::string::npos)
      << help.output;
}

// --help gives every switch of the page's OPTIONS and every variable of its
// ENVIRONMENT a line of its own: the page's tags, each at the start of a
// line of the help (the page's TARVEL_COMn is the help's TARVEL_COM<n>).
TEST(Information, HelpHasALineForEverySwitchAndVariableOfTheManualPage) {
  if (!fakes::HaveProgram("man")) GTEST_SKIP() << fakes::MissingTool("man");
  DoorRun page = RenderManual(SourcePage());
  ASSERT_EQ(page.exitCode, 0) << page.errors;
  ScratchFolder folder;
  DoorRun help = fakes::RunDoor(folder.Path(), {"--help"});
  ASSERT_EQ(help.exitCode, 0);
  std::vector<std::string> lines = Lines(page.output);
  // A tag stands at the section's indent of 7; the text of an entry and the
  // section's other paragraphs (in OPTIONS) do not begin with a name.
  auto isName = [](const std::string& word, bool option) {
    if (word.empty()) return false;
    if (option && std::string("-/%*").find(word[0]) != std::string::npos)
      return true;
    return std::all_of(
               word.begin(), word.end(),
               [](char c) { return (c >= 'A' && c <= 'Z') || c == '_'; }) ||
           (word.size() > 1 && word.back() == 'n' &&
            std::all_of(word.begin(), word.end() - 1, [](char c) {
              return (c >= 'A' && c <= 'Z') || c == '_';
            }));
  };
  struct Section {
    std::string heading;
    bool options;
    std::size_t names = 0;
  } sections[] = {{"OPTIONS", true}, {"ENVIRONMENT", false}};
  for (Section& section : sections) {
    auto at = std::find(lines.begin(), lines.end(), section.heading);
    ASSERT_NE(at, lines.end()) << section.heading;
    for (++at; at != lines.end() && (at->empty() || (*at)[0] == ' '); ++at) {
      if (at->size() < 8 || at->compare(0, 7, "       ") != 0 ||
          (*at)[7] == ' ')
        continue;
      // The tag's names: "PCBDRIVE, PCBDIR, ..." or "/n, *" go on at a comma.
      std::istringstream words(at->substr(7));
      bool first = true;
      for (std::string word; words >> word;) {
        bool more = word.size() > 1 && word.back() == ',';
        if (more) word.pop_back();
        if (!isName(word, section.options)) break;
        if (word.back() == 'n' && word.size() > 2 &&
            word[word.size() - 2] >= 'A' && word[word.size() - 2] <= 'Z')
          word = word.substr(0, word.size() - 1) + "<n>";
        std::string wanted = (first ? "\n  " : "") + word;
        EXPECT_NE(help.output.find(wanted), std::string::npos)
            << section.heading << ": " << word << "\n"
            << help.output;
        ++section.names;
        first = false;
        if (!more) break;
      }
    }
  }
  // LOCAL /FD /n * %IRQ% --help --version --check --drop-file; the four
  // node tokens,
  // PCBDAT, IRQ, TARVEL_COM<n>, TARVEL_FOSSIL, TARVEL_CHARSET,
  // TARVEL_CONSOLE, TARVEL_JOURNAL, TARVEL_STDERR, PATH, SHELL, TERM.
  EXPECT_EQ(sections[0].names, 9u);
  EXPECT_EQ(sections[1].names, 15u);
  // The link forms of TARVEL_COM<n>, one a line under it.
  for (const char* form : {"\n    /dev/", "\n    stdio ", "\n    fd:<k> ",
                           "\n    tcp:<host>:<port> ", ":raw", ":telnet"})
    EXPECT_NE(help.output.find(form), std::string::npos) << form;
}

TEST(Information, VersionIsTheManualPagesVersion) {
  if (!fakes::HaveProgram("man")) GTEST_SKIP() << fakes::MissingTool("man");
  DoorRun page = RenderManual(SourcePage());
  ASSERT_EQ(page.exitCode, 0) << page.errors;
  std::vector<std::string> lines = Lines(page.output);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  ASSERT_FALSE(lines.empty());
  // The footer: "zembrol 1.0   <date>   ZEMBROL(1)".
  std::istringstream footer(lines.back());
  std::string program, version;
  footer >> program >> version;

  ScratchFolder folder;
  DoorRun run = fakes::RunDoor(folder.Path(), {"--version"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(program, "zembrol") << lines.back();
  EXPECT_EQ(run.output, program + " " + version + "\n");
}

// A door started by hand or by a script with nothing on its command line,
// and no screen for the sysop (none named, no terminal to fall back on).
// Standard error is a pipe: the report is in the journal, and on the pipe
// only when the sysop asks for it there.
TEST(EmptyCommandLine, SaysWhatIsMissingInTheJournal) {
  const std::vector<std::string> cases[] = {{}, {"  "}};
  const std::string report =
      "No Configuration file has been specified! (the first word of the "
      "command line names the door's configuration file)";
  for (bool asked : {false, true})
    for (const std::vector<std::string>& arguments : cases) {
      ScratchFolder folder;
      fakes::JournalSocket journal;
      std::map<std::string, std::string> environment = journal.Environment();
      if (asked) environment["TARVEL_STDERR"] = "on";
      DoorRun run = fakes::RunDoor(folder.Path(), arguments, environment);
      EXPECT_EQ(run.exitCode, 0) << arguments.size();
      EXPECT_EQ(journal.Text(), report + "\n") << arguments.size();
      EXPECT_EQ(run.errors, asked ? "zembrol: " + report + "\n" : "")
          << arguments.size();
      EXPECT_EQ(run.output, "") << arguments.size();
      EXPECT_FALSE(folder.Exists("TARVEL.ERR")) << arguments.size();
    }
}

TEST(ManualPage, RendersWithoutWarningsWithEverySection) {
  if (!fakes::HaveProgram("man")) GTEST_SKIP() << fakes::MissingTool("man");
  DoorRun page = RenderManual(SourcePage());
  EXPECT_EQ(page.exitCode, 0);
  EXPECT_EQ(page.errors, "");
  std::vector<std::string> lines = Lines(page.output);
  std::vector<std::string> headings;
  for (const std::string& line : lines)
    if (!line.empty() && line[0] != ' ' &&
        line.find("ZEMBROL(1)") == std::string::npos)
      headings.push_back(line);
  const std::vector<std::string> expected = {"NAME",
                                             "SYNOPSIS",
                                             "DESCRIPTION",
                                             "OPTIONS",
                                             "CONFIGURATION FILE",
                                             "DROP FILES",
                                             "ENVIRONMENT",
                                             "LAUNCH STYLES",
                                             "SYSOP KEYS",
                                             "EXIT STATUS",
                                             "FILES",
                                             "DIAGNOSTICS",
                                             "EXAMPLES",
                                             "SEE ALSO"};
  EXPECT_EQ(headings, expected) << page.output;
  // Every switch and every variable the door reads is explained.
  for (const char* name : {"LOCAL",
                           "/FD",
                           "%IRQ%",
                           "--help",
                           "--version",
                           "PCBDRIVE",
                           "PCBDIR",
                           "PCBNODE",
                           "WCNODEID",
                           "PCBDAT",
                           "IRQ",
                           "TARVEL_COMn",
                           "TARVEL_FOSSIL",
                           "TARVEL_CHARSET",
                           "TARVEL_CONSOLE",
                           "TARVEL_JOURNAL",
                           "TARVEL_STDERR",
                           "NOWAY.TXT",
                           "Zembrol.IMP",
                           "ZEMBROL.ANS",
                           "ZEMBROL.ASC",
                           "TARVEL.ERR",
                           "POSTMSTR"})
    EXPECT_NE(page.output.find(name), std::string::npos) << name;
}

}  // namespace
