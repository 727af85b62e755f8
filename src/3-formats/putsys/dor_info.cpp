// The DORINFOx.DEF writer: its line table.
#include "getsys/dor_info.h"

#include "putsys/writers.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"

namespace putsys {

// Lines 1 to 12, and line 13 only when it holds something (or when the BBS
// wrote lines after it, which follow as read).
void WriteDorInfo(tarvel::Door& door) {
  tarvel::UnderTrap(door, tarvel::Module::kPutSys, [&] {
    const tarvel::DoorState& s = door.state;
    std::size_t count = s.DorInfoLine13.empty() ? getsys::kDorInfoRequiredLines
                                                : getsys::kDorInfoLines;
    getsys::WriteLineFileByTable(door, getsys::DorInfoTable(), count,
                                 getsys::kDorInfoReport);
  });
}

}  // namespace putsys
