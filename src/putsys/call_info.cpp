// The CALLINFO.BBS writer, on the line table it shares with the reader:
// all 36 lines.
#include "getsys/call_info.h"

#include "putsys/writers.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"
#include "tarvel/line_file.h"

namespace putsys {

// All 36 lines, also for a file that had only the first 30.
void WriteCallInfo(tarvel::Door& door) {
  tarvel::UnderTrap(door, tarvel::Module::kPutSys, [&] {
    tarvel::WriteLineFile(door.pc.disk, door.state.DropFilePath,
                          getsys::WriteByTable(door, getsys::CallInfoTable(),
                                               getsys::kCallInfoLines),
                          getsys::kCallInfoReport);
  });
}

}  // namespace putsys
