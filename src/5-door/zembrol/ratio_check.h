// SPDX-License-Identifier: MIT
// Zembrol, the ratio door: a caller whose downloaded kilobytes divided by
// the uploaded ones is above the sysop's limit is denied; everyone else goes
// straight back to the BBS.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tarvel/command_line.h"

namespace tarvel {
struct Door;
}

namespace zembrol {

// The door's own settings, read after the kit's lines of the configuration.
struct Settings {
  std::int32_t RatioLimit = 0;
  std::string PostMessagesFlag;
  std::string MessageConference;
  std::string ExemptEntry1;
  std::string ExemptEntry2;
  std::string ExemptEntry3;
  // The configuration line the settings start at (0 when not read from it).
  int firstLine = 0;
};

Settings ReadSettings(tarvel::Door& door);
// Downloads over uploads, a counter of 0 counting as 1.
double RatioOf(std::int32_t downloadK, std::int32_t uploadK);

// What the door decides for the caller in DoorState under these settings.
struct Decision {
  enum class Verdict { kExempt, kAllowed, kDenied };
  Verdict verdict = Verdict::kAllowed;
  int exemptEntry = 0;  // 1 to 3: the entry that matched (kExempt)
  double quotient = 0;  // RatioOf the caller's counters
};
Decision Decide(tarvel::Door& door, const Settings& settings);
// A quotient as the sysop reads it (up to six digits: "10", "0.333333").
std::string QuotientText(double quotient);
// What a run did about its decision, for the journal's line.
struct DecisionDone {
  bool noteWritten = false;     // NOWAY.TXT
  bool messagesPosted = false;  // both POSTMSTR runs started
};
// The journal's one line for a decision: node, caller, the counters, the
// quotient and the limit, the verdict, NOWAY.TXT and the messages ("node 1,
// caller JOHN DOE: 10 KB up, 100 KB down, quotient 10, limit 5: denied;
// NOWAY.TXT written; messages posted").
std::string DecisionLine(tarvel::Door& door, const Settings& settings,
                         const Decision& decision, const DecisionDone& done);
// Whether a denial posts the two POSTMSTR messages.
bool PostsMessages(const Settings& settings);
// The screen file a denied caller is shown, by the caller's graphics mode.
std::string DenialScreenFile(tarvel::Door& door);
// The words of the two POSTMSTR command lines (caller's, then sysop's),
// split at blanks as a command interpreter splits a plain line.
std::vector<std::vector<std::string>> PostmasterCommands(
    tarvel::Door& door, const Settings& settings);
std::vector<std::string> SplitWords(const std::string& commandLine);

// The door's name, file name, version and keyboard time-out, set before the
// start-up (which shows the name and version on the status line).
void NameTheProgram(tarvel::Door& door);

// The whole run; never returns (it ends in EndDoor or ReportError).
[[noreturn]] void RunRatioCheck(tarvel::Door& door,
                                const tarvel::CommandLine& line);

}  // namespace zembrol
