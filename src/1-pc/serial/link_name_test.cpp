// SPDX-License-Identifier: MIT
// Tests of the link names.
#include "serial/link_name.h"

#include <gtest/gtest.h>

#include <map>

namespace serial {
namespace {

// Checks how a link name is parsed and which name a port number and FOSSIL flag select, without
// opening a descriptor or device. The tests pass in a lookup built from a map, so the code under
// test sees just the variables written there, not those of the process. ParseLinkName runs over a
// table of names, LinkNameFor is compared by the text it returns, and the PossibleLinks list is
// reduced to a string of kinds. The tests share no state, so they may run in any order.
Environment EnvironmentOf(std::map<std::string, std::string> variables) {
  // The map is captured by copy because the lambda outlives this call; a reference to the
  // parameter would dangle.
  return [variables](const std::string& name) -> std::optional<std::string> {
    auto found = variables.find(name);
    // An unset variable must come back as nullopt, not as an empty string: the defaults apply only
    // when there is no value.
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

TEST(LinkName, ReadsEveryForm) {
  using Kind = LinkName::Kind;
  using Telnet = LinkName::Telnet;
  struct Case {
    const char* text;
    bool valid;
    Kind kind;
    std::string device;
    int descriptor;
    std::string host;
    std::string port;
    // Rows that leave this out expect kOff. In rows with `valid` false, the fields after it are
    // never compared.
    Telnet telnet = Telnet::kOff;
  } cases[] = {
      {"/dev/ttyS0", true, Kind::kDevice, "/dev/ttyS0", -1, "", ""},
      {"/dev/pts/7", true, Kind::kDevice, "/dev/pts/7", -1, "", ""},
      {"stdio", true, Kind::kStdio, "", -1, "", "", Telnet::kWhenSocket},
      {"fd:3", true, Kind::kDescriptor, "", 3, "", "", Telnet::kWhenSocket},
      {"fd:0", true, Kind::kDescriptor, "", 0, "", "", Telnet::kWhenSocket},
      {"fd:", false, Kind::kDevice, "", -1, "", ""},
      {"fd:3x", false, Kind::kDevice, "", -1, "", ""},
      {"fd:-1", false, Kind::kDevice, "", -1, "", ""},
      // A connect-back link is raw unless its name says telnet.
      {"tcp:127.0.0.1:2323", true, Kind::kTcp, "", -1, "127.0.0.1", "2323"},
      {"tcp:bbs.example.org:23", true, Kind::kTcp, "", -1, "bbs.example.org",
       "23"},
      {"tcp:[::1]:2323", true, Kind::kTcp, "", -1, "::1", "2323"},
      {"tcp:localhost", false, Kind::kDevice, "", -1, "", ""},
      {"tcp::23", false, Kind::kDevice, "", -1, "", ""},
      {"tcp:host:", false, Kind::kDevice, "", -1, "", ""},
      {"", false, Kind::kDevice, "", -1, "", ""},
      // Each form told the other way of speaking.
      {"fd:3:raw", true, Kind::kDescriptor, "", 3, "", "", Telnet::kOff},
      {"fd:3:telnet", true, Kind::kDescriptor, "", 3, "", "", Telnet::kOn},
      {"stdio:raw", true, Kind::kStdio, "", -1, "", "", Telnet::kOff},
      {"stdio:telnet", true, Kind::kStdio, "", -1, "", "", Telnet::kOn},
      {"tcp:127.0.0.1:2323:telnet", true, Kind::kTcp, "", -1, "127.0.0.1",
       "2323", Telnet::kOn},
      {"tcp:[::1]:2323:telnet", true, Kind::kTcp, "", -1, "::1", "2323",
       Telnet::kOn},
      {"tcp:bbs:2323:raw", true, Kind::kTcp, "", -1, "bbs", "2323",
       Telnet::kOff},
      // With nothing else after the host, "telnet" is the port's service
      // name (23), not a way of speaking.
      {"tcp:bbs:telnet", true, Kind::kTcp, "", -1, "bbs", "telnet",
       Telnet::kOff},
      {"fd:raw", false, Kind::kDevice, "", -1, "", ""},
      {"fd::telnet", false, Kind::kDevice, "", -1, "", ""},
      {"fd:3:ssh", false, Kind::kDevice, "", -1, "", ""},
      {"tcp::raw", false, Kind::kDevice, "", -1, "", ""},
  };
  for (const Case& c : cases) {
    std::optional<LinkName> name = ParseLinkName(c.text);
    // ASSERT ends the test when validity differs, so a name wrongly refused is not dereferenced
    // below; the `continue` then skips the rows that are rightly refused.
    ASSERT_EQ(name.has_value(), c.valid) << c.text;
    if (!name) continue;
    EXPECT_EQ(name->kind, c.kind) << c.text;
    EXPECT_EQ(name->device, c.device) << c.text;
    EXPECT_EQ(name->descriptor, c.descriptor) << c.text;
    EXPECT_EQ(name->host, c.host) << c.text;
    EXPECT_EQ(name->port, c.port) << c.text;
    EXPECT_EQ(name->telnet, c.telnet) << c.text;
  }
}

TEST(LinkName, PortAndFossilFlagChooseTheConnection) {
  Environment none = EnvironmentOf({});
  Environment set = EnvironmentOf({{"TARVEL_COM2", "fd:5"},
                                   {"TARVEL_COM12", "tcp:h:1"},
                                   {"TARVEL_FOSSIL", "/dev/ttyUSB0"}});
  EXPECT_EQ(LinkNameFor(none, 1, 0), "/dev/ttyS0");
  // Device numbers start at 0 and ports at 1, so port 4 gives ttyS3.
  EXPECT_EQ(LinkNameFor(none, 4, 0), "/dev/ttyS3");
  EXPECT_EQ(LinkNameFor(none, 1, 1), "stdio");
  EXPECT_EQ(LinkNameFor(set, 2, 0), "fd:5");
  EXPECT_EQ(LinkNameFor(set, 12, 0), "tcp:h:1");
  // Port 1 has no variable in this set, so it keeps its default although other ports are named.
  EXPECT_EQ(LinkNameFor(set, 1, 0), "/dev/ttyS0");
  // FOSSIL mode takes its own name whatever the port.
  EXPECT_EQ(LinkNameFor(set, 2, 1), "/dev/ttyUSB0");
}

TEST(LinkName, PossibleLinksForTheSysopTerminalChoice) {
  // Kinds are joined in list order, so one string comparison checks count, kinds and order
  // together.
  auto kinds = [](const std::vector<LinkName>& links) {
    std::string text;
    for (const LinkName& link : links)
      text += link.kind == LinkName::Kind::kStdio        ? "stdio "
              : link.kind == LinkName::Kind::kDescriptor ? "fd "
              : link.kind == LinkName::Kind::kTcp        ? "tcp "
                                                         : "device ";
    return text;
  };
  EXPECT_EQ(kinds(PossibleLinks(EnvironmentOf({}), true)), "stdio ");
  EXPECT_EQ(kinds(PossibleLinks(EnvironmentOf({}), false)), "");
  // The variable replaces the stdio default of FOSSIL mode; it does not add a second link.
  EXPECT_EQ(
      kinds(PossibleLinks(EnvironmentOf({{"TARVEL_FOSSIL", "fd:4"}}), true)),
      "fd ");
  // Ports are tried in numeric order, so COM3 comes before COM200, although the map sorts
  // "TARVEL_COM200" first.
  EXPECT_EQ(kinds(PossibleLinks(EnvironmentOf({{"TARVEL_COM3", "stdio"},
                                               {"TARVEL_COM200", "fd:9"}}),
                                false)),
            "stdio fd ");
  // A name that is no connection is no candidate.
  EXPECT_EQ(
      kinds(PossibleLinks(EnvironmentOf({{"TARVEL_COM1", "fd:x"}}), false)),
      "");
}

}  // namespace
}  // namespace serial
