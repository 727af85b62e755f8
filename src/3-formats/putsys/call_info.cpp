// The CALLINFO.BBS writer: its line table, 36 lines.
#include "getsys/call_info.h"

#include "putsys/writers.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"

namespace putsys {

// All 36 lines, also for a file that had only the first 30; lines after
// line 36 follow as read.
void WriteCallInfo(tarvel::Door& door) {
  tarvel::UnderTrap(door, tarvel::Module::kPutSys, [&] {
    getsys::WriteLineFileByTable(door, getsys::CallInfoTable(),
                                 getsys::kCallInfoLines,
                                 getsys::kCallInfoReport);
  });
}

}  // namespace putsys
