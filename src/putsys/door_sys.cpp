#include "getsys/conventions.h"
#include "getsys/door_sys.h"
#include "putsys/writers.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"

namespace putsys {

// Lines 1 to 32 always; line 33 when MainDirectory is set; the rest only
// when GenDirectory is set as well.
void WriteDoorSys(tarvel::Door& door) {
  tarvel::UnderTrap(door, tarvel::Module::kPutSys, [&] {
    const tarvel::DoorState& s = door.state;
    std::size_t count = 32;
    if (!s.MainDirectory.empty())
      count = s.GenDirectory.empty() ? 33 : getsys::kDoorSysLines;
    getsys::WriteLineFile(door, s.DropFilePath,
                          getsys::WriteByTable(door, getsys::DoorSysTable(),
                                               count),
                          getsys::kDoorSysReport);
  });
}

}  // namespace putsys
