// The DORINFOx.DEF writer, on the line table it shares with the reader.
#include "getsys/dor_info.h"

#include "putsys/writers.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"
#include "tarvel/line_file.h"

namespace putsys {

// Lines 1 to 12, and line 13 only when it holds something.
void WriteDorInfo(tarvel::Door& door) {
  tarvel::UnderTrap(door, tarvel::Module::kPutSys, [&] {
    const tarvel::DoorState& s = door.state;
    std::size_t count = s.DorInfoLine13.empty() ? getsys::kDorInfoRequiredLines
                                                : getsys::kDorInfoLines;
    tarvel::WriteLineFile(
        door.pc.disk, s.DropFilePath,
        getsys::WriteByTable(door, getsys::DorInfoTable(), count),
        getsys::kDorInfoReport);
  });
}

}  // namespace putsys
