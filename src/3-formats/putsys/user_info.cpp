// The USERINFO.DAT writer: its line table.
#include "getsys/user_info.h"

#include "putsys/writers.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"

namespace putsys {

// Always the 19 lines, and any lines after them as read; the DOOR.SYS read
// beside it is left as it was.
void WriteUserInfo(tarvel::Door& door) {
  tarvel::UnderTrap(door, tarvel::Module::kPutSys, [&] {
    getsys::WriteLineFileByTable(door, getsys::UserInfoTable(),
                                 getsys::kUserInfoLines,
                                 getsys::kUserInfoReport);
  });
}

}  // namespace putsys
