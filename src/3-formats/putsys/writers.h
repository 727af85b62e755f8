// The write-back of each drop-file format at the door's exit.
#pragma once

namespace tarvel {
struct Door;
}

namespace putsys {

void WritePcboardSys(tarvel::Door& door);
void WriteUsersSys(tarvel::Door& door);
void WriteDoorSys(tarvel::Door& door);
void WriteCallInfo(tarvel::Door& door);
void WriteDorInfo(tarvel::Door& door);
void WriteSfDoors(tarvel::Door& door);
void WriteUserInfo(tarvel::Door& door);
void WriteTriBbs(tarvel::Door& door);

}  // namespace putsys
