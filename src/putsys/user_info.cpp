// The USERINFO.DAT writer, on the line table it shares with the reader.
#include "getsys/user_info.h"

#include "putsys/writers.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"
#include "tarvel/line_file.h"

namespace putsys {

// Always the 19 lines; the DOOR.SYS read beside it is left as it was.
void WriteUserInfo(tarvel::Door& door) {
  tarvel::UnderTrap(door, tarvel::Module::kPutSys, [&] {
    tarvel::WriteLineFile(door.pc.disk, door.state.DropFilePath,
                          getsys::WriteByTable(door, getsys::UserInfoTable(),
                                               getsys::kUserInfoLines),
                          getsys::kUserInfoReport);
  });
}

}  // namespace putsys
