// The SFDOORS.DAT writer: its line table.
#include "getsys/sf_doors.h"

#include "putsys/writers.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"

namespace putsys {

// Lines 1 to 32, and line 33 only when it holds something (or when the BBS
// wrote lines after it, which follow as read).
void WriteSfDoors(tarvel::Door& door) {
  tarvel::UnderTrap(door, tarvel::Module::kPutSys, [&] {
    const tarvel::DoorState& s = door.state;
    std::size_t count = s.DorInfoLine13.empty() ? getsys::kSfDoorsRequiredLines
                                                : getsys::kSfDoorsLines;
    getsys::WriteLineFileByTable(door, getsys::SfDoorsTable(), count,
                                 getsys::kSfDoorsReport);
  });
}

}  // namespace putsys
