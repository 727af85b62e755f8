// SPDX-License-Identifier: MIT
// The reader of each drop-file format. Each reader sets DropFileKind first,
// checks that its file exists, and fills DoorState. The formats' registry
// (registry/drop_files.h) selects the reader by the configured path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvel {
struct Door;
}

namespace dropfiles {

// The codes of the formats (DropFileKind).
enum DropFileKindCode : std::int16_t {
  kNoDropFile = 0,
  kPcboardSys = 1,
  kUsersSys = 2,
  kDoorSys = 3,
  kCallInfoBbs = 4,
  kChainTxt = 5,
  kDorInfoDef = 6,
  kSfDoorsDat = 7,
  kUserInfoDat = 8,
  kGtUserBbs = 9,
  kTriBbsSys = 10,
};

// The end of a run whose drop-file path names no format: the notice of
// the formats (`formats`, the lines that name them) on the local screen,
// then the end of the program.
[[noreturn]] void ConfigurationError(tarvel::Door& door,
                                     const std::vector<std::string>& formats);
// Returns only when the drop file can be opened; otherwise the message, the
// error report 53 with `reportNumber` as its line, and the end of the run.
void CheckDropFile(tarvel::Door& door, const std::string& path,
                   int reportNumber);
void ReadPcbDat(tarvel::Door& door);

void ReadPcboardSys(tarvel::Door& door);
void ReadUsersSys(tarvel::Door& door);
void ReadDoorSys(tarvel::Door& door);
void ReadCallInfo(tarvel::Door& door);
void ReadChainTxt(tarvel::Door& door);
void ReadDorInfo(tarvel::Door& door);
void ReadSfDoors(tarvel::Door& door);
void ReadUserInfo(tarvel::Door& door);
void ReadGtUser(tarvel::Door& door);
void ReadTriBbs(tarvel::Door& door);

// GTUSER.BBS gives neither the port nor the node: they come from lines 5
// and 6 of the configuration file, then the file is read.
void ReadGtUserWithPortLines(tarvel::Door& door);
// USERINFO.DAT comes with the DOOR.SYS beside it: that is read first.
void ReadUserInfoWithDoorSys(tarvel::Door& door);

}  // namespace dropfiles
