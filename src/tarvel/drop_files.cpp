// The formats' registry of tarvel/drop_files.h.
#include "tarvel/drop_files.h"

#include <string_view>

#include "getsys/readers.h"
#include "putsys/writers.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"

namespace tarvel {
namespace {

// N counts the literal's closing NUL, so the view takes N - 1 characters: "DOOR.SYS" has N = 9 and
// compares 8. The match is case-sensitive and ignores what stands before the name, so a folder in
// front does no harm.
template <std::size_t N>
constexpr bool EndsWith(const std::string& path, const char (&name)[N]) {
  return path.ends_with(std::string_view(name, N - 1));
}

// DORINFOx.DEF: the node's digit stands in the name, so the path's last 12
// characters need only hold "DORINFO".
bool NamesDorInfo(const std::string& path) {
  // A path of 12 characters or fewer is searched whole, since substr would throw on a start that
  // wrapped below zero.
  std::string last12 = path.size() > 12 ? path.substr(path.size() - 12) : path;
  return last12.find("DORINFO") != std::string::npos;
}

// A hang-up is marked in the USERINFO.DAT the door writes back.
void WriteUserInfoBack(Door& door) {
  DoorState& s = door.state;
  if (s.HangUpRequested == 1) s.UserInfoLine16 = "Y";
  putsys::WriteUserInfo(door);
}

// Each row holds the kind, the name to show, the path test, the reader and the writer. A null
// writer marks a format that is read but not written back. Path tests run from the top and the
// first match wins, so order matters if two tests can accept one path.
constexpr DropFileFormat kFormats[] = {
    {getsys::kPcboardSys, "PCBOARD.SYS",
     [](const std::string& p) { return EndsWith(p, "PCBOARD.SYS"); },
     getsys::ReadPcboardSys, putsys::WritePcboardSys},
    {getsys::kUsersSys, "USERS.SYS",
     [](const std::string& p) { return EndsWith(p, "USERS.SYS"); },
     getsys::ReadUsersSys, putsys::WriteUsersSys},
    {getsys::kDoorSys, "DOOR.SYS",
     [](const std::string& p) { return EndsWith(p, "DOOR.SYS"); },
     getsys::ReadDoorSys, putsys::WriteDoorSys},
    {getsys::kCallInfoBbs, "CALLINFO.BBS",
     [](const std::string& p) { return EndsWith(p, "CALLINFO.BBS"); },
     getsys::ReadCallInfo, putsys::WriteCallInfo},
    {getsys::kChainTxt, "CHAIN.TXT",
     [](const std::string& p) { return EndsWith(p, "CHAIN.TXT"); },
     getsys::ReadChainTxt, nullptr},
    {getsys::kDorInfoDef, "DORINFOx.DEF", NamesDorInfo, getsys::ReadDorInfo,
     putsys::WriteDorInfo},
    {getsys::kSfDoorsDat, "SFDOORS.DAT",
     [](const std::string& p) { return EndsWith(p, "SFDOORS.DAT"); },
     getsys::ReadSfDoors, putsys::WriteSfDoors},
    {getsys::kUserInfoDat, "USERINFO.DAT",
     [](const std::string& p) { return EndsWith(p, "USERINFO.DAT"); },
     getsys::ReadUserInfoWithDoorSys, WriteUserInfoBack},
    {getsys::kGtUserBbs, "GTUSER.BBS",
     [](const std::string& p) { return EndsWith(p, "GTUSER.BBS"); },
     getsys::ReadGtUserWithPortLines, nullptr},
    {getsys::kTriBbsSys, "TRIBBS.SYS",
     [](const std::string& p) { return EndsWith(p, "TRIBBS.SYS"); },
     getsys::ReadTriBbs, putsys::WriteTriBbs},
};

}  // namespace

std::span<const DropFileFormat> DropFileFormats() { return kFormats; }

// The pointer leads into the static table, so it stays valid and must not be freed; null means no
// row has this kind.
const DropFileFormat* FormatOfKind(std::int16_t kind) {
  for (const DropFileFormat& format : kFormats)
    if (format.kind == kind) return &format;
  return nullptr;
}

const char* DropFileFormatName(std::int16_t kind) {
  const DropFileFormat* format = FormatOfKind(kind);
  return format == nullptr ? "" : format->name;
}

// Picks the format by the path alone. The return inside the loop leaves the lambda after the first
// match's reader, so the configuration error is reached only when no row accepts the path.
void SelectDropFile(Door& door) {
  UnderTrap(door, Module::kGetSys, [&] {
    for (const DropFileFormat& format : kFormats)
      if (format.names(door.state.DropFilePath)) return format.read(door);
    getsys::ConfigurationError(door);
  });
}

// Looks up by the stored kind, not the path. False means the kind is unknown; true also covers a
// format without a writer, where nothing is written.
bool WriteDropFileBack(Door& door) {
  const DropFileFormat* format = FormatOfKind(door.state.DropFileKind);
  if (format == nullptr) return false;
  if (format->write != nullptr) format->write(door);
  return true;
}

}  // namespace tarvel
