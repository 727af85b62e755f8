// The drop-file selection and the reader of each format. Each reader sets
// DropFileKind first, checks that its file exists, and fills DoorState.
#pragma once

#include <cstdint>
#include <string>

namespace tarvel {
struct Door;
}

namespace getsys {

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

// The name of a format by its code ("DOOR.SYS"); "" for none.
const char* DropFileFormatName(std::int16_t kind);

void SelectDropFile(tarvel::Door& door);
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

}  // namespace getsys
