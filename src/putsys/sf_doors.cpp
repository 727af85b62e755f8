// The SFDOORS.DAT writer, on the line table it shares with the reader.
#include "getsys/sf_doors.h"

#include "putsys/writers.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"
#include "tarvel/line_file.h"

namespace putsys {

// Lines 1 to 32, and line 33 only when it holds something.
void WriteSfDoors(tarvel::Door& door) {
  tarvel::UnderTrap(door, tarvel::Module::kPutSys, [&] {
    const tarvel::DoorState& s = door.state;
    std::size_t count = s.DorInfoLine13.empty() ? getsys::kSfDoorsRequiredLines
                                                : getsys::kSfDoorsLines;
    tarvel::WriteLineFile(
        door.pc.disk, s.DropFilePath,
        getsys::WriteByTable(door, getsys::SfDoorsTable(), count),
        getsys::kSfDoorsReport);
  });
}

}  // namespace putsys
