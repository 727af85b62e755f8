// The TRIBBS.SYS writer: its line table.
#include "getsys/tri_bbs.h"

#include "putsys/writers.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"

namespace putsys {

// Always the 18 lines; lines 19 and on, which some BBSes write, follow as
// read.
void WriteTriBbs(tarvel::Door& door) {
  tarvel::UnderTrap(door, tarvel::Module::kPutSys, [&] {
    getsys::WriteLineFileByTable(door, getsys::TriBbsTable(),
                                 getsys::kTriBbsLines, getsys::kTriBbsReport);
  });
}

}  // namespace putsys
