// SPDX-License-Identifier: MIT
// The ratio door's run: settings, decision, note, messages and screen file.
#include "zembrol/ratio_check.h"

#include <cstdio>
#include <optional>
#include <string>

#include "display/detect_ansi.h"
#include "dosio/routines.h"
#include "session/end_door.h"
#include "session/file_display.h"
#include "session/start_door.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"
#include "tarvel/report_error.h"
#include "tarvel/text.h"
#include "zembrol/version.h"

namespace zembrol {
namespace {

using tarvel::Door;

// Places of the program's run-time errors.
enum Place { kSettings = 4, kNoteFile = 91 };

constexpr const char* kNoteFileName = "NOWAY.TXT";

// Runs before the decision, so a note from an earlier denial does not outlive a run that ends
// exempted or allowed.
void RemoveOldNote(dosio::Platform& pc) {
  // The name carries its own terminating zero byte for this call; an answer of 0 is the one on
  // which the note is removed.
  if (dosio::FileExistsByAttributes(pc, std::string(kNoteFileName) + '\0') == 0)
    pc.disk.Remove(kNoteFileName);
}

// The first exemption entry that names the caller (1 to 3), or 0.
int ExemptEntry(Door& door, const Settings& settings) {
  // Only case is folded. Blanks stay significant, so "VIP " does not match the entry "VIP".
  std::string field = tarvel::Upper(door.state.UserInfoLine12);
  const std::string* entries[] = {
      &settings.ExemptEntry1, &settings.ExemptEntry2, &settings.ExemptEntry3};
  // Entries are tried in order and the first match wins. With the entries VIP, FRIEND and an empty
  // one, the field "Friend" matches at i = 1 and gives 2.
  for (int i = 0; i < 3; ++i)
    if (field == tarvel::Upper(*entries[i])) return i + 1;
  return 0;
}

// Has to come before PostMessages, whose second command names this file. A failed write raises a
// run-time error at place 91, so no message is posted without its note.
void WriteNote(Door& door) {
  std::string note = door.state.UserName +
                     " was DENIED access due to his Byte ratio by Zembrol!\r\n"
                     "He will be Punished Severely!\r\n";
  tarvel::Check(door.pc.disk.WriteFileAtomic(kNoteFileName, note), kNoteFile,
                kNoteFileName);
}

// Answers whether both programs were started.
bool PostMessages(Door& door, const Settings& settings) {
  // Set at the first program that does not start. It keeps the sysop from being told twice and
  // also turns the answer to false; the second command is still tried.
  bool told = false;
  for (const std::vector<std::string>& words :
       PostmasterCommands(door, settings)) {
    tarvel::BeforeWait(door);
    if (door.pc.dos.RunProgram(words) < 0) {
      // What the command interpreter said when a program was not there.
      door.pc.video.PrintLine("Bad command or file name");
      // The screen paints over that at once: the sysop is told once where
      // it stays.
      if (!told) {
        // Separates a program that was found but would not start from one that is not on PATH, so
        // the sysop knows which to look into.
        std::optional<std::string> found =
            door.pc.dos.FindProgram(words.front());
        std::string where =
            found ? *found + ": cannot be started"
                  : "PATH=" + door.pc.dos.GetEnv("PATH").value_or("") +
                        ": cannot be started (not found on PATH)";
        tarvel::TellSysop(
            door, words.front() + ": " + where +
                      ", so the messages of this denial are not posted "
                      "(posting is on: configuration line " +
                      std::to_string(settings.firstLine + 1) + " is \"Y\")");
      }
      told = true;
    }
  }
  return !told;
}

// An empty exemption entry matches every caller whose drop file leaves
// USERINFO.DAT's line 12 empty, that is every format but USERINFO.DAT:
// the door then turns nobody away, and the sysop is told so.
void TellEmptyExemption(Door& door, const Settings& settings,
                        const Decision& decision) {
  if (decision.verdict != Decision::Verdict::kExempt ||
      !door.state.UserInfoLine12.empty())
    return;
  tarvel::TellSysop(
      door, tarvel::Trim(door.state.ConfigFileName),
      "exemption entry " + std::to_string(decision.exemptEntry) + " (line " +
          std::to_string(settings.firstLine + 2 + decision.exemptEntry) +
          ") is empty, so it exempts every caller whose drop file is not "
          "USERINFO.DAT: " +
          tarvel::Trim(door.state.UserName) +
          " went back to the BBS unchecked");
}

}  // namespace

// Goes on from where start-up left the configuration reader. Each ReadItem takes the next item, so
// the order of the reads below is the file's layout.
Settings ReadSettings(Door& door) {
  if (!door.run.config) tarvel::RaiseError(tarvel::kBadFileNumber, kSettings);
  tarvel::TextReader& config = *door.run.config;
  Settings settings;
  // Taken before the first read moves the reader on; the messages to the sysop count their line
  // numbers from it.
  settings.firstLine = config.NextLine();
  // An error names the configuration and the line: a setting missing at
  // the end of the file is the line wanted next, one that cannot be taken
  // the line just read.
  auto where = [&config](const tarvel::RunTimeError& error) {
    return error.number == tarvel::kInputPastEnd
               ? "the file ends before line " +
                     std::to_string(config.NextLine())
               : "line " + std::to_string(config.LastLine());
  };
  tarvel::AsErrorOf(tarvel::Trim(door.state.ConfigFileName), where, [&] {
    settings.RatioLimit = tarvel::ToInt32(
        tarvel::NumericValue(config.ReadItem(kSettings)), kSettings);
    settings.PostMessagesFlag = config.ReadItem(kSettings);
    settings.MessageConference = config.ReadItem(kSettings);
    settings.ExemptEntry1 = config.ReadItem(kSettings);
    settings.ExemptEntry2 = config.ReadItem(kSettings);
    settings.ExemptEntry3 = config.ReadItem(kSettings);
  });
  // The reader is dropped once the settings are in, so a second call would raise the bad file
  // number error above.
  door.run.config.reset();
  return settings;
}

// Each side is replaced on its own: 0 down and 5 up gives 1 / 5 = 0.2. Dividing as doubles keeps
// the fraction, so 7 and 2 give 3.5.
double RatioOf(std::int32_t downloadK, std::int32_t uploadK) {
  double d = downloadK == 0 ? 1.0 : static_cast<double>(downloadK);
  double u = uploadK == 0 ? 1.0 : static_cast<double>(uploadK);
  return d / u;
}

// The quotient is worked out for exempt callers too, because the journal line shows it whatever
// the verdict. An exemption is looked at before the limit, and a quotient equal to the limit is
// allowed: 6 / 2 against 3 passes.
Decision Decide(Door& door, const Settings& settings) {
  Decision decision;
  decision.quotient =
      RatioOf(door.state.DownloadKBytes, door.state.UploadKBytes);
  decision.exemptEntry = ExemptEntry(door, settings);
  if (decision.exemptEntry != 0)
    decision.verdict = Decision::Verdict::kExempt;
  else if (decision.quotient > settings.RatioLimit)
    decision.verdict = Decision::Verdict::kDenied;
  return decision;
}

// For display only; Decide compares the unrounded value. 3000001 KB down and 1000000 KB up reads
// as "3" yet is denied under a limit of 3.
std::string QuotientText(double quotient) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", quotient);
  return text;
}

std::string DecisionLine(Door& door, const Settings& settings,
                         const Decision& decision, const DecisionDone& done) {
  const tarvel::DoorState& s = door.state;
  std::string line = "node " + std::to_string(s.NodeNumber) + ", caller " +
                     tarvel::Trim(s.UserName) + ": " +
                     std::to_string(s.UploadKBytes) + " KB up, " +
                     std::to_string(s.DownloadKBytes) + " KB down, quotient " +
                     QuotientText(decision.quotient) + ", limit " +
                     std::to_string(settings.RatioLimit) + ": ";
  switch (decision.verdict) {
    case Decision::Verdict::kExempt:
      line +=
          "exempted by exempt entry " + std::to_string(decision.exemptEntry);
      break;
    case Decision::Verdict::kAllowed:
      line += "allowed";
      break;
    case Decision::Verdict::kDenied:
      line += "denied";
      break;
  }
  // Told from what was done, not from the verdict: a denial whose POSTMSTR could not be started
  // still reads "no messages posted".
  line += done.noteWritten ? "; NOWAY.TXT written" : "; no NOWAY.TXT";
  line += done.messagesPosted ? "; messages posted" : "; no messages posted";
  return line;
}

// An exact comparison: a lower-case "y" posts nothing.
bool PostsMessages(const Settings& settings) {
  return settings.PostMessagesFlag == "Y";
}

std::string DenialScreenFile(Door& door) {
  return door.state.GraphicsMode == -1 ? "ZEMBROL.ANS" : "ZEMBROL.ASC";
}

// A run of blanks yields no empty words, and quotes have no special meaning: "/S:Door Access /P"
// becomes "/S:Door", "Access" and "/P".
std::vector<std::string> SplitWords(const std::string& commandLine) {
  std::vector<std::string> words;
  std::string word;
  for (char c : commandLine) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  // The last word has no blank after it to push it out.
  if (!word.empty()) words.push_back(word);
  return words;
}

// The name is trimmed and put in upper case, then split with the rest of the line, so John Doe
// arrives as the two words "/T:JOHN" and "DOE".
std::vector<std::vector<std::string>> PostmasterCommands(
    Door& door, const Settings& settings) {
  auto addressee = [](const std::string& name) {
    return tarvel::Upper(tarvel::Trim(name));
  };
  std::string toCaller =
      "POSTMSTR /C:" + settings.MessageConference +
      " /I:Zembrol.IMP /T:" + addressee(door.state.UserName) +
      " /F:SYSOP /S:Door Access /P";
  std::string toSysop = "POSTMSTR /C:" + settings.MessageConference +
                        " /I:NOWAY.TXT /T:" + addressee(door.state.SysopName) +
                        " /F:BADBOY /S:User BUSTED! /P";
  return {SplitWords(toCaller), SplitWords(toSysop)};
}

void NameTheProgram(Door& door) {
  tarvel::DoorState& s = door.state;
  s.ProgramName = "Zembrol";
  s.ProgramFileName = "Zembrol.EXE";
  s.ProgramVersion = kVersion;
  s.KeyboardTimeoutSeconds = 120;
}

void RunRatioCheck(Door& door, const tarvel::CommandLine& line) {
  NameTheProgram(door);
  session::StartDoor(door, line);
  // Errors raised from here on are trapped under this module; start-up runs before the trap.
  tarvel::UnderTrap(door, tarvel::Module::kZembrol, [&] {
    Settings settings = ReadSettings(door);
    display::DetectAnsi(door);
    RemoveOldNote(door.pc);
    Decision decision = Decide(door, settings);
    TellEmptyExemption(door, settings, decision);
    DecisionDone done;
    // Relies on EndDoor not returning: nothing else keeps an exempt or allowed caller from
    // reaching the note below.
    if (decision.verdict != Decision::Verdict::kDenied) {
      tarvel::JournalNotice(door, DecisionLine(door, settings, decision, done));
      session::EndDoor(door, "N");
    }
    WriteNote(door);
    done.noteWritten = true;
    if (PostsMessages(settings))
      done.messagesPosted = PostMessages(door, settings);
    // Journalled before the screen is shown, so the decision is on record even when the run ends
    // during the display, as when the caller times out.
    tarvel::JournalNotice(door, DecisionLine(door, settings, decision, done));
    std::string screen = DenialScreenFile(door);
    session::DisplayTextFile(door, screen, 1, 1);
  });
  session::EndDoor(door, "N");
}

}  // namespace zembrol
