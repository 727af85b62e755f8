#include "getsys/tri_bbs.h"

#include "getsys/conventions.h"
#include "putsys/writers.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"

namespace putsys {

// Always the 18 lines.
void WriteTriBbs(tarvel::Door& door) {
  tarvel::UnderTrap(door, tarvel::Module::kPutSys, [&] {
    getsys::WriteLineFile(
        door, door.state.DropFilePath,
        getsys::WriteByTable(door, getsys::TriBbsTable(), getsys::kTriBbsLines),
        getsys::kTriBbsReport);
  });
}

}  // namespace putsys
