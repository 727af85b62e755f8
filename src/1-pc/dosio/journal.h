// SPDX-License-Identifier: MIT
// The system journal: where a sysop on any Linux host finds what a run of
// the door reported, whichever BBS started it and however the BBS treats
// the door's standard error. Errors go in as errors, the decisions and the
// notices that end a run as notices. The host sends them to the system's
// syslog (dosio/host_journal.h); tests record them.
#pragma once

#include <string>
#include <string_view>

namespace dosio {

class Journal {
 public:
  enum class Level { kError, kNotice };
  virtual ~Journal() = default;

  // One line each, made printable first (JournalText): a line may hold text
  // from a drop file, which is the BBS's and, in part, the caller's.
  void Error(std::string_view line) { Send(Level::kError, JournalText(line)); }
  void Notice(std::string_view line) {
    Send(Level::kNotice, JournalText(line));
  }

  // A few words for the sysop on where the lines go ("the system journal
  // (/dev/log)", "nowhere: TARVEL_JOURNAL=off").
  virtual std::string Where() const = 0;

  // The line as it goes into the journal: every byte that is not printable
  // ASCII (a control byte, DEL, a byte of 0x80 and above) written as \xNN,
  // so that nothing in it can start a new line, move a reader's cursor or
  // be taken for another program's line.
  static std::string JournalText(std::string_view line);

 protected:
  virtual void Send(Level level, const std::string& text) = 0;
};

// A journal that keeps nothing.
class NoJournal : public Journal {
 public:
  std::string Where() const override { return "nowhere"; }

 protected:
  void Send(Level, const std::string&) override {}
};

}  // namespace dosio
