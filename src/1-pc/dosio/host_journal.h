// SPDX-License-Identifier: MIT
// The system journal on a POSIX host: each line one syslog message with the
// ident "zembrol" and the process id, sent to the system's syslog socket
// (/dev/log, where systemd-journald and rsyslog listen) as syslog(3) sends
// it, without waiting: a journal that is full or gone loses the line, never
// holds up the caller.
//
// TARVEL_JOURNAL is the sysop's setting: "off" sends nothing; the absolute
// path of a socket sends there instead of /dev/log (a syslog daemon of the
// BBS's own, a chroot); unset, empty or "on" is /dev/log. A path that is
// not a socket (a file, a link, a missing name) is not written to: the
// lines go to /dev/log, and Where says so, as it says when no syslog
// listens on the socket.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "dosio/journal.h"

namespace dosio {

class HostJournal : public Journal {
 public:
  using Environment =
      std::function<std::optional<std::string>(const std::string& name)>;
  explicit HostJournal(const Environment& environment);

  std::string Where() const override;
  // Where the lines are sent ("" when the journal is off).
  const std::string& Socket() const { return socket_; }

  // The message for one line, as syslog(3) writes it:
  // "<PRI>Mmm dd hh:mm:ss zembrol[pid]: text", PRI the user facility and
  // the level's severity (error 3, notice 5).
  static std::string Message(Level level, const std::string& text,
                             long long secondsSinceEpoch, int pid);

 protected:
  void Send(Level level, const std::string& text) override;

 private:
  std::string socket_;
  std::string refused_;  // a TARVEL_JOURNAL not taken, and why
};

// The system's syslog socket.
inline constexpr const char* kSystemJournalSocket = "/dev/log";

}  // namespace dosio
