/*
 * Picks the drop-file reader from the ending of DropFilePath and runs it under the kGetSys trap.
 * Names are matched in upper case as written, and a path that fits no format leads to a message
 * and the end of the program. Two formats need work before their reader runs: GTUSER.BBS takes
 * port and node from the configuration file, and USERINFO.DAT has the DOOR.SYS beside it read
 * first. CheckDropFile is the shared test by which a reader such as ReadDoorSys makes sure its
 * file opens before reading it.
 */
#include <string_view>

#include "dosio/routines.h"
#include "getsys/readers.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"
#include "tarvel/report_error.h"
#include "tarvel/text.h"

namespace getsys {

using tarvel::Int16Value;

namespace {

using tarvel::Door;

// No path separator is required before the name, so "MYDOOR.SYS" also counts as DOOR.SYS.
bool EndsWith(const std::string& path, std::string_view name) {
  return path.size() >= name.size() && path.ends_with(name);
}

void ConfigurationError(Door& door) {
  dosio::VideoMemory& video = door.pc.video;
  video.Bell();
  video.PrintLine("");
  video.PrintLine(
      "Configuration error!  You must specify the path to one of the "
      "following:");
  video.PrintLine(
      "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,");
  video.PrintLine(
      "DORINFOx.DEF, SFDOORS.DAT, CHAIN.TXT, GTUSER.BBS or TRIBBS.SYS");
  dosio::DelaySeconds(door.pc, 3);
  tarvel::EndProgram(door, 0);
}

// GTUSER.BBS does not give the port and node: configuration lines 5 and 6.
void ReadGtUserConfigLines(Door& door) {
  tarvel::DoorState& s = door.state;
  tarvel::TextReader& config = *door.run.config;
  if (!config.AtEnd()) {
    s.ComPortText = config.ReadLine(9);
    s.ComPort = Int16Value(s.ComPortText, 9);
    // ReadLine raises 62 at the end of the file, hence a test before each read; a file that stops
    // after the port leaves NodeNumber as it was.
    if (!config.AtEnd()) s.NodeNumber = Int16Value(config.ReadLine(9), 9);
  }
  // A port or node below 1 becomes 1, but ComPortText keeps what was read: "0" stays "0" beside a
  // ComPort of 1.
  if (s.ComPort < 1) s.ComPort = 1;
  if (s.NodeNumber < 1) s.NodeNumber = 1;
}

void ReadUserInfoWithDoorSys(Door& door) {
  tarvel::DoorState& s = door.state;
  s.SavedDropFilePath = s.DropFilePath;
  // 12 is the length of "USERINFO.DAT", so "C:\BBS\USERINFO.DAT" becomes "C:\BBS\DOOR.SYS". The
  // subtraction cannot wrap because the caller has already matched that ending.
  s.DropFilePath =
      s.DropFilePath.substr(0, s.DropFilePath.size() - 12) + "DOOR.SYS";
  ReadDoorSys(door);
  // The path must be back before ReadUserInfo runs, and it stays so for the write-back, which uses
  // DropFilePath too.
  s.DropFilePath = s.SavedDropFilePath;
  ReadUserInfo(door);
}

}  // namespace

void SelectDropFile(Door& door) {
  tarvel::UnderTrap(door, tarvel::Module::kGetSys, [&] {
    const std::string& path = door.state.DropFilePath;
    std::string last12 =
        path.size() > 12 ? path.substr(path.size() - 12) : path;
    if (EndsWith(path, "PCBOARD.SYS")) return ReadPcboardSys(door);
    if (EndsWith(path, "USERS.SYS")) return ReadUsersSys(door);
    if (EndsWith(path, "DOOR.SYS")) return ReadDoorSys(door);
    if (EndsWith(path, "CALLINFO.BBS")) return ReadCallInfo(door);
    if (EndsWith(path, "CHAIN.TXT")) return ReadChainTxt(door);
    // The character after DORINFO varies, so this is a search and not an ending. Keeping it to the
    // last 12 characters, the length of "DORINFO1.DEF", stops a directory of that name further up
    // the path from matching.
    if (last12.find("DORINFO") != std::string::npos) return ReadDorInfo(door);
    if (EndsWith(path, "SFDOORS.DAT")) return ReadSfDoors(door);
    if (EndsWith(path, "USERINFO.DAT")) return ReadUserInfoWithDoorSys(door);
    if (EndsWith(path, "GTUSER.BBS")) {
      ReadGtUserConfigLines(door);
      return ReadGtUser(door);
    }
    if (EndsWith(path, "TRIBBS.SYS")) return ReadTriBbs(door);
    ConfigurationError(door);
  });
}

void CheckDropFile(Door& door, const std::string& path, int reportNumber) {
  if (dosio::FileCanBeOpened(door.pc, path) == -1) return;
  dosio::VideoMemory& video = door.pc.video;
  video.ClearWindow();
  video.Bell();
  video.SetColour(12, 0);
  video.Locate(19, 20);
  video.Print("Error reading System File!!");
  dosio::DelaySecondsOrKey(door.pc, 4);
  tarvel::ReportError(door, 53, reportNumber);
}

}  // namespace getsys
