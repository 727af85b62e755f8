// The TRIBBS.SYS writer, on the line table it shares with the reader.
#include "getsys/tri_bbs.h"

#include "putsys/writers.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"
#include "tarvel/line_file.h"

namespace putsys {

// Always the 18 lines.
void WriteTriBbs(tarvel::Door& door) {
  tarvel::UnderTrap(door, tarvel::Module::kPutSys, [&] {
    tarvel::WriteLineFile(
        door.pc.disk, door.state.DropFilePath,
        getsys::WriteByTable(door, getsys::TriBbsTable(), getsys::kTriBbsLines),
        getsys::kTriBbsReport);
  });
}

}  // namespace putsys
