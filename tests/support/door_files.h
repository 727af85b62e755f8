// SPDX-License-Identifier: MIT
// The files an end-to-end or unit test hands the door (a DOOR.SYS, the
// door's configuration), the source tree's own files, and a count of text:
// plain text work that needs no process, no terminal and no host, so that
// the tests on the fake PC can use it on every host the door builds for.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace fakes {

// A DOOR.SYS of 52 lines (CR LF) for a caller on `port` ("COM1:", or
// "COM0:" for a logon at the BBS's console) with these kilobytes up and
// down and 60 minutes left; line 17, the last call's date, is "12/20/93".
std::string DoorSysFor(const std::string& port, const std::string& userName,
                       int uploadK, int downloadK);

// A door configuration file (CR LF): the drop file's line as the sysop
// writes it, the BBS's name, the sysop Joe Sysop, the ratio limit, no
// messages, conference 1, and the exemptions VIP, FRIEND and COSYSOP.
std::string DoorConfig(const std::string& dropFileLine,
                       const std::string& limit);

// How many times `part` stands in `text`, not overlapping.
std::size_t CountOf(const std::string& text, const std::string& part);

// The source tree (for the example node and the test data in it).
std::filesystem::path SourceDir();

}  // namespace fakes
