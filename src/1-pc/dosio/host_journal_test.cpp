// SPDX-License-Identifier: MIT
// The journal's text and the host journal on a syslog socket the test
// made in its own scratch folder.
#include "dosio/host_journal.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace {

// Checks the escaping of journal text, the layout of a syslog message, and how a HostJournal picks
// and uses its socket. The first two tests call static functions and need no socket. The others
// use a fixture that binds a datagram socket in a new folder and names it to the journal through a
// made-up environment, so that what the journal sends can be read back in the same thread.
TEST(JournalText, EveryByteThatIsNotPrintableAsciiIsEscaped) {
  // The NUL case needs its length of 3, or the string would end after the A. A backslash stays as
  // it is, so escaped text cannot be turned back with certainty.
  struct Case {
    std::string line, text;
  } cases[] = {
      {"DOOR.SYS: /BBS/NODE1/DOOR.SYS: not found",
       "DOOR.SYS: /BBS/NODE1/DOOR.SYS: not found"},
      {"JOHN\r\nFAKE zembrol[1]: x", "JOHN\\x0d\\x0aFAKE zembrol[1]: x"},
      {std::string("A\0B", 3), "A\\x00B"},
      {"\x1b[2J\x7f", "\\x1b[2J\\x7f"},
      {"J\x99RG \xff", "J\\x99RG \\xff"},
      {"C:\\BBS", "C:\\BBS"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dosio::Journal::JournalText(c.line), c.text) << c.text;
}

// The stamp's hour, and perhaps its day, depend on the machine's time zone, so only the two ends
// and the total length are compared: 4 + 15 + 18 = 37.
TEST(HostJournal, MessageIsSyslogsWithIdentAndPid) {
  // 2027-01-04 08:11:17 UTC, read back in the local time zone.
  std::string error = dosio::HostJournal::Message(dosio::Journal::Level::kError,
                                                  "text", 1799050277, 42);
  std::string notice = dosio::HostJournal::Message(
      dosio::Journal::Level::kNotice, "text", 1799050277, 42);
  EXPECT_TRUE(error.starts_with("<11>")) << error;
  EXPECT_TRUE(notice.starts_with("<13>")) << notice;
  EXPECT_TRUE(error.ends_with(" zembrol[42]: text")) << error;
  // "<11>" "Jan  4 08:11:17" " zembrol..."
  EXPECT_EQ(error.size(), 4 + 15 + std::string(" zembrol[42]: text").size());
}

// A datagram socket in a scratch folder of the test's own.
class OwnSocket : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp puts the name it chose over the X's.
    char pattern[] = "/tmp/zembrol-journal-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
    path = folder + "/log";
    // Non-blocking, so that Received stops at an empty queue instead of waiting for ever.
    fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s",
                  path.c_str());
    // bind also makes the socket's node at path, which the HostJournal constructor looks for; it
    // must come before a journal is built.
    ASSERT_EQ(
        ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address),
        0);
  }
  // rmdir takes only an empty folder, so both names go first. Where a test made no file, or has
  // already removed the socket, unlink just fails and is ignored.
  void TearDown() override {
    ::close(fd);
    ::unlink(path.c_str());
    ::unlink((folder + "/file").c_str());
    ::rmdir(folder.c_str());
  }
  dosio::HostJournal::Environment With(const std::string& value) {
    // Holds its own copy of value, so the function may outlive the argument.
    return [value](const std::string& name) -> std::optional<std::string> {
      if (name == "TARVEL_JOURNAL") return value;
      return std::nullopt;
    };
  }
  std::string Received() {
    std::string all;
    char buffer[4096];
    // Each recv takes one whole datagram, and the bar marks its end: messages a and b come back as
    // "a|b|".
    for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
      all += std::string(buffer, static_cast<std::size_t>(got)) + "|";
    return all;
  }
  std::string folder, path;
  int fd = -1;
};

TEST_F(OwnSocket, LinesArriveAsOneMessageEachWithTheirLevel) {
  dosio::HostJournal journal(With(path));
  EXPECT_EQ(journal.Socket(), path);
  journal.Error("error 53\r\nforged");
  journal.Notice("node 1, caller JOHN DOE: allowed");
  std::string got = Received();
  std::string pid = std::to_string(::getpid());
  // The bar straight after the text shows that a datagram carries no NUL at its end.
  EXPECT_NE(got.find("zembrol[" + pid + "]: error 53\\x0d\\x0aforged|"),
            std::string::npos)
      << got;
  EXPECT_EQ(got.find("<11>"), 0u) << got;
  // The bar before <13> shows that the notice starts a message of its own.
  EXPECT_NE(got.find("|<13>"), std::string::npos) << got;
  EXPECT_NE(got.find("]: node 1, caller JOHN DOE: allowed|"), std::string::npos)
      << got;
  EXPECT_EQ(journal.Where(),
            "the system journal (syslog ident zembrol, " + path + ")");
  // A syslog that has gone away: the sysop is told the lines are lost.
  ::unlink(path.c_str());
  EXPECT_EQ(journal.Where(), "the system journal (syslog ident zembrol, " +
                                 path +
                                 "; no syslog listens there now: its lines "
                                 "would be lost)");
  // connect now fails because the name is gone; that is not EPROTOTYPE, so no stream is tried and
  // the call simply returns.
  journal.Error("into nothing");
}

TEST_F(OwnSocket, OffSendsNothingAndAPathThatIsNoSocketIsNotWritten) {
  dosio::HostJournal off(With("off"));
  off.Error("not sent");
  EXPECT_EQ(off.Socket(), "");
  EXPECT_EQ(off.Where(), "nowhere (TARVEL_JOURNAL=off)");

  // A file of the test's: left as it is, the lines go to the system's
  // socket instead (which this test does not read).
  std::string file = folder + "/file";
  std::FILE* made = std::fopen(file.c_str(), "w");
  ASSERT_NE(made, nullptr);
  std::fclose(made);
  // The two values fail different checks: the file is an absolute path but no socket, the other
  // does not start with a slash.
  for (const std::string& value : {file, std::string("relative/log")}) {
    dosio::HostJournal refused(With(value));
    EXPECT_EQ(refused.Socket(), dosio::kSystemJournalSocket) << value;
    EXPECT_NE(refused.Where().find("TARVEL_JOURNAL"), std::string::npos)
        << refused.Where();
  }
  struct stat info;
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 0);
  // The line given to the off journal is the only one sent in this test, so an empty queue shows
  // it was dropped.
  EXPECT_EQ(Received(), "");

  for (const std::string& value : {std::string(), std::string("on")})
    EXPECT_EQ(dosio::HostJournal(With(value)).Socket(),
              dosio::kSystemJournalSocket);
}

}  // namespace
