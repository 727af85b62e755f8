// SPDX-License-Identifier: MIT
// PCBOARD.DAT, the PCBoard configuration file: the door takes the paths of
// the users file and of the callers log from it, and PCBoard's setting to
// exit to DOS after each call.
#include <algorithm>
#include <string_view>

#include "dropfiles/pcboard_sys.h"
#include "dropfiles/readers.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"
#include "tarvel/line_file.h"
#include "tarvel/text.h"

namespace dropfiles {

using tarvel::NumericValue;

namespace {

// Line numbers of PCBOARD.DAT (1 is the first line).
constexpr std::size_t kUsersFileLine = 29;
constexpr std::size_t kCallerLogLine = 30;
constexpr std::size_t kExitToDosLine = 78;

// `path` with its last `count` characters replaced by `name`.
std::string Beside(const std::string& path, std::size_t count,
                   std::string_view name) {
  return path.substr(0, path.size() - std::min(count, path.size())) +
         std::string(name);
}

}  // namespace

void ReadPcbDat(tarvel::Door& door) {
  tarvel::DoorState& s = door.state;
  s.PcbDatPath = door.pc.dos.GetEnv("PCBDAT").value_or("");
  if (s.PcbDatPath.empty()) {
    if (s.DropFileKind == kPcboardSys)
      s.PcbDatPath = Beside(s.DropFilePath, 3, "DAT");
    else if (s.DropFileKind == kUsersSys)
      s.PcbDatPath = Beside(s.DropFilePath, 9, "PCBOARD.DAT");
  }
  // A long file of which three lines count: they are read in place, the
  // file walked up to the last of them.
  std::string bytes =
      tarvel::TakeLineFileBytes(door.pc.disk, s.PcbDatPath, kPcbDatPlace);
  std::string_view lines[kExitToDosLine];
  tarvel::LineWalk walk(bytes);
  std::size_t count = 0;
  for (tarvel::LineSpan line; count < kExitToDosLine && walk.Next(line);)
    lines[count++] = std::string_view(bytes).substr(line.at, line.size);
  // The file is checked before any field is taken.
  if (count < kExitToDosLine)
    tarvel::RaiseError(tarvel::kInputPastEnd, kPcbDatPlace);
  // The paths are used exactly as PCBoard wrote them.
  s.UsersFilePath = std::string(lines[kUsersFileLine - 1]);
  s.CallerLogPath = std::string(lines[kCallerLogLine - 1]);
  if (s.SysopNextFlag == " " && NumericValue(lines[kExitToDosLine - 1]) == -1)
    s.SysopNextFlag = "X";
}

}  // namespace dropfiles
