// SPDX-License-Identifier: MIT
// The journal's host side (host_journal.h).
#include "dosio/host_journal.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace dosio {
namespace {

// Formats a line as one syslog message and sends it to a Unix socket whose path is settled once,
// in the constructor. An empty socket_ means the journal is off, which Send and Where both test
// first. Send builds the bytes with Message and hands them to SendOn, which opens and closes a
// socket of its own each time, so a syslog restarted on the same path is found again by the next
// line.
constexpr const char* kIdent = "zembrol";

// Sends one message on a socket of this type; answers the errno of a
// failure (0: sent). A stream socket takes the message with a NUL after it,
// as syslog(3) ends it there.
int SendOn(int type, const std::string& path, const std::string& message) {
  int fd = ::socket(AF_UNIX, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return errno;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copies the NUL too, so the path must be shorter than sun_path; the constructor refuses a
  // longer setting.
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int error = 0;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address),
                sizeof address) != 0) {
    // Kept before close, which may change errno.
    error = errno;
  } else {
    std::string bytes = type == SOCK_STREAM ? message + '\0' : message;
    // Without MSG_NOSIGNAL, a stream peer that has closed would raise SIGPIPE and could end the
    // program.
    if (::send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL) < 0)
      error = errno;
  }
  ::close(fd);
  return error;
}

}  // namespace

HostJournal::HostJournal(const Environment& environment) {
  std::optional<std::string> setting = environment("TARVEL_JOURNAL");
  std::string value = setting.value_or("");
  if (value == "off") return;
  // Set before the checks, so each refusal below leaves the system's socket in place.
  socket_ = kSystemJournalSocket;
  if (value.empty() || value == "on") return;
  struct stat info;
  // lstat does not follow links, so even a link to a socket is refused.
  if (!value.starts_with('/'))
    refused_ = "TARVEL_JOURNAL=" + value + " is not off, on or a socket's path";
  else if (value.size() >= sizeof(sockaddr_un{}.sun_path))
    refused_ = "TARVEL_JOURNAL's path is too long for a socket";
  else if (::lstat(value.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode))
    refused_ = "TARVEL_JOURNAL's " + value + " is not a socket";
  else
    socket_ = value;
}

std::string HostJournal::Where() const {
  if (socket_.empty()) return "nowhere (TARVEL_JOURNAL=off)";
  std::string where = "the system journal (syslog ident zembrol, " + socket_;
  if (!refused_.empty()) where += "; " + refused_;
  struct stat info;
  if (::lstat(socket_.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode))
    where += "; no syslog listens there now: its lines would be lost";
  return where + ")";
}

std::string HostJournal::Message(Level level, const std::string& text,
                                 long long secondsSinceEpoch, int pid) {
  // LOG_USER is 8, so an error gives 8 + 3 = 11 and a notice 8 + 5 = 13.
  int priority = LOG_USER | (level == Level::kError ? LOG_ERR : LOG_NOTICE);
  std::time_t seconds = static_cast<std::time_t>(secondsSinceEpoch);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char stamp[32];
  // The C locale's month names, as syslog(3) writes them.
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr",
                                            "May", "Jun", "Jul", "Aug",
                                            "Sep", "Oct", "Nov", "Dec"};
  std::snprintf(stamp, sizeof stamp, "%s %2d %02d:%02d:%02d",
                kMonths[local.tm_mon % 12], local.tm_mday, local.tm_hour,
                local.tm_min, local.tm_sec);
  return "<" + std::to_string(priority) + ">" + stamp + " " + kIdent + "[" +
         std::to_string(pid) + "]: " + text;
}

void HostJournal::Send(Level level, const std::string& text) {
  if (socket_.empty()) return;
  std::string message =
      Message(level, text, static_cast<long long>(std::time(nullptr)),
              static_cast<int>(::getpid()));
  // EPROTOTYPE means the socket at the path is of another type. The connect failed before anything
  // was sent, so the second try cannot double the line; other errors drop it.
  if (SendOn(SOCK_DGRAM, socket_, message) == EPROTOTYPE)
    SendOn(SOCK_STREAM, socket_, message);
}

}  // namespace dosio
