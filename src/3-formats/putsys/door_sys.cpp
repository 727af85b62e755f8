// The DOOR.SYS writer: its line table, the minutes left updated.
#include "getsys/door_sys.h"

#include <algorithm>

#include "putsys/writers.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"

namespace putsys {

// Lines 1 to 32 always; line 33 when MainDirectory is set; the rest only
// when GenDirectory is set as well. A file that had those lines gets them
// back even when its directory lines are blank, and lines after line 52
// follow as read: nothing the BBS wrote is cut.
void WriteDoorSys(tarvel::Door& door) {
  tarvel::UnderTrap(door, tarvel::Module::kPutSys, [&] {
    const tarvel::DoorState& s = door.state;
    std::size_t count = 32;
    if (!s.MainDirectory.empty())
      count = s.GenDirectory.empty() ? 33 : getsys::kDoorSysLines;
    if (s.DoorSysLinesRead > 33) count = getsys::kDoorSysLines;
    if (s.DoorSysLinesRead == 33) count = std::max<std::size_t>(count, 33);
    getsys::WriteLineFileByTable(door, getsys::DoorSysTable(), count,
                                 getsys::kDoorSysReport);
  });
}

}  // namespace putsys
