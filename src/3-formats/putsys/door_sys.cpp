// The DOOR.SYS writer: its line table, the minutes left updated.
#include "getsys/door_sys.h"

#include <algorithm>

#include "putsys/writers.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"

namespace putsys {

namespace {

// The lines of the directory rule: line 33 when MainDirectory is set, the
// rest only when GenDirectory is set as well, else 32.
constexpr std::size_t kMainDirectoryLine = 33;
constexpr std::size_t kGenDirectoryLine = 34;

}  // namespace

// The lines the BBS wrote go back, and no more: a file shorter than 32
// lines gets an empty line 32, and the directory rule adds lines only for
// directories the file did not have (set by the run). The short form's
// lines after 31 (empty, or comments) and lines after 52 follow as read.
void WriteDoorSys(tarvel::Door& door) {
  tarvel::UnderTrap(door, tarvel::Module::kPutSys, [&] {
    const tarvel::DoorState& s = door.state;
    std::size_t had = door.run.dropFile.lines.size();
    std::size_t taken =
        static_cast<std::size_t>(std::max<int>(s.DoorSysLinesRead, 0));
    // Only the short form takes 31 lines of a longer file (the long form
    // takes at least 32 of one).
    if (taken == getsys::kDoorSysShortLines && had > taken) {
      getsys::WriteLineFileByTable(door, getsys::DoorSysShortTable(), taken,
                                   getsys::kDoorSysReport);
      return;
    }
    std::size_t count = std::max(had, getsys::kDoorSysShortLines + 1);
    if (had < kGenDirectoryLine && !s.MainDirectory.empty())
      count = std::max(count, s.GenDirectory.empty() ? kMainDirectoryLine
                                                     : getsys::kDoorSysLines);
    getsys::WriteLineFileByTable(door, getsys::DoorSysTable(), count,
                                 getsys::kDoorSysReport);
  });
}

}  // namespace putsys
