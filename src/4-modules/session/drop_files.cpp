// The formats' registry of session/drop_files.h.
#include "session/drop_files.h"

#include "getsys/readers.h"
#include "putsys/writers.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"
#include "tarvel/report_error.h"
#include "tarvel/text.h"

namespace tarvel {
namespace {

// DORINFOx.DEF: the node's digit stands in the name, so the path's last 12
// characters need only hold "DORINFO".
bool NamesDorInfo(const std::string& path) {
  // A path of 12 characters or fewer is taken whole; with fewer, the unsigned size() - 12 would
  // wrap round and substr would throw.
  std::string last12 = path.size() > 12 ? path.substr(path.size() - 12) : path;
  // "C:\BBS\DORINFO1.DEF" leaves "DORINFO1.DEF" and matches; a directory called DORINFO before
  // "\DOOR.SYS" is cut to "NFO\DOOR.SYS" and does not.
  return last12.find("DORINFO") != std::string::npos;
}

// Whether the configured path names the format.
bool NamesFormat(const DropFileFormat& format, const std::string& path) {
  // Both ways of matching are case-sensitive.
  return format.names != nullptr ? format.names(path)
                                 : path.ends_with(format.name);
}

// A hang-up is marked in the USERINFO.DAT the door writes back.
void WriteUserInfoBack(Door& door) {
  DoorState& s = door.state;
  // Set before the writer is called; any value other than 1 leaves the line as it stands.
  if (s.HangUpRequested == 1) s.UserInfoLine16 = "Y";
  putsys::WriteUserInfo(door);
}

// The first matching row wins. No name here is the ending of another, but a new "XDOOR.SYS" would
// have to stand above DOOR.SYS, which would otherwise take its paths. Kinds must differ too, as
// FormatOfKind stops at the first.
constexpr DropFileFormat kFormats[] = {
    {getsys::kPcboardSys, "PCBOARD.SYS", nullptr, getsys::ReadPcboardSys,
     putsys::WritePcboardSys},
    {getsys::kUsersSys, "USERS.SYS", nullptr, getsys::ReadUsersSys,
     putsys::WriteUsersSys},
    {getsys::kDoorSys, "DOOR.SYS", nullptr, getsys::ReadDoorSys,
     putsys::WriteDoorSys},
    {getsys::kCallInfoBbs, "CALLINFO.BBS", nullptr, getsys::ReadCallInfo,
     putsys::WriteCallInfo},
    {getsys::kChainTxt, "CHAIN.TXT", nullptr, getsys::ReadChainTxt, nullptr},
    {getsys::kDorInfoDef, "DORINFOx.DEF", NamesDorInfo, getsys::ReadDorInfo,
     putsys::WriteDorInfo},
    {getsys::kSfDoorsDat, "SFDOORS.DAT", nullptr, getsys::ReadSfDoors,
     putsys::WriteSfDoors},
    {getsys::kUserInfoDat, "USERINFO.DAT", nullptr,
     getsys::ReadUserInfoWithDoorSys, WriteUserInfoBack},
    {getsys::kGtUserBbs, "GTUSER.BBS", nullptr, getsys::ReadGtUserWithPortLines,
     nullptr},
    {getsys::kTriBbsSys, "TRIBBS.SYS", nullptr, getsys::ReadTriBbs,
     putsys::WriteTriBbs},
};

// The configuration error, for whoever started the door: the run ends
// before anything is logged.
void TellNoFormat(Door& door) {
  // Built from the table, so a new row appears in the message without a change here.
  std::string names;
  for (const DropFileFormat& format : kFormats)
    names += std::string(names.empty() ? "" : ", ") + format.name;
  TellStandardError(door, door.state.ConfigFileName,
                    "line 1 \"" + Visible(door.state.DropFilePath) +
                        "\" names no drop-file format: it must end in one of " +
                        names + "; nothing is logged in TARVEL.ERR");
}

}  // namespace

// The span views a static table, so it stays valid for the whole run.
std::span<const DropFileFormat> DropFileFormats() { return kFormats; }

const DropFileFormat* FormatOfKind(std::int16_t kind) {
  for (const DropFileFormat& format : kFormats)
    if (format.kind == kind) return &format;
  return nullptr;
}

const char* DropFileFormatName(std::int16_t kind) {
  const DropFileFormat* format = FormatOfKind(kind);
  return format == nullptr ? "" : format->name;
}

void SelectDropFile(Door& door) {
  UnderTrap(door, Module::kGetSys, [&] {
    // The return leaves the lambda with the reader's work done, so the error steps below run only
    // when no row matched.
    for (const DropFileFormat& format : kFormats)
      if (NamesFormat(format, door.state.DropFilePath))
        return format.read(door);
    // Told first, because the next call ends the run.
    TellNoFormat(door);
    getsys::ConfigurationError(door);
  });
}

bool WriteDropFileBack(Door& door) {
  // Found by the kind in the state; the path is not matched again.
  const DropFileFormat* format = FormatOfKind(door.state.DropFileKind);
  if (format == nullptr) return false;
  // With CHAIN.TXT nothing is written and the answer is still true. Writers return nothing, so
  // true does not report that a write succeeded.
  if (format->write != nullptr) format->write(door);
  return true;
}

}  // namespace tarvel
