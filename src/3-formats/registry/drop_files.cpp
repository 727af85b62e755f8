// SPDX-License-Identifier: MIT
// The formats' registry of registry/drop_files.h.
#include "registry/drop_files.h"

#include <algorithm>

#include "dosio/clock.h"
#include "dosio/disk.h"
#include "dropfiles/call_info.h"
#include "dropfiles/door_sys.h"
#include "dropfiles/dor_info.h"
#include "dropfiles/readers.h"
#include "dropfiles/sf_doors.h"
#include "dropfiles/tri_bbs.h"
#include "dropfiles/user_info.h"
#include "dropfiles/writers.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"
#include "tarvel/report_error.h"
#include "tarvel/text.h"

namespace registry {
namespace {

using dropfiles::FirstLines;

// DORINFOx.DEF: the node's digit stands in the name, so the path's last 12
// characters need only hold "DORINFO".
bool NamesDorInfo(const std::string& path) {
  std::string last12 = path.size() > 12 ? path.substr(path.size() - 12) : path;
  return last12.find("DORINFO") != std::string::npos;
}

// Whether the configured path names the format.
bool NamesFormat(const DropFileFormat& format, const std::string& path) {
  return format.names != nullptr ? format.names(path)
                                 : path.ends_with(format.name);
}

// A hang-up is marked in the USERINFO.DAT the door writes back.
void MarkUserInfoHangUp(tarvel::DoorState& s) {
  if (s.HangUpRequested == 1) s.UserInfoLine16 = "Y";
}

// The BBSes that read CALLINFO.BBS and USERINFO.DAT take 1 for a hang-up.
constexpr int kHangUpExitOfCallInfoKinds = 1;

// In the order the selection tries them.
constexpr DropFileFormat kFormats[] = {
    {.kind = dropfiles::kPcboardSys,
     .name = "PCBOARD.SYS",
     .read = dropfiles::ReadPcboardSys,
     .write = dropfiles::WritePcboardSys,
     .nextCallMark = true,
     .noticePlace = 2},
    {.kind = dropfiles::kUsersSys,
     .name = "USERS.SYS",
     .read = dropfiles::ReadUsersSys,
     .write = dropfiles::WriteUsersSys,
     .nextCallMark = true,
     .noticePlace = 1},
    {.kind = dropfiles::kDoorSys,
     .name = "DOOR.SYS",
     .read = dropfiles::ReadDoorSys,
     .lines = {dropfiles::DoorSysTable, dropfiles::DoorSysLinesToWrite,
               dropfiles::kDoorSysReport},
     .noticePlace = 3},
    {.kind = dropfiles::kCallInfoBbs,
     .name = "CALLINFO.BBS",
     .read = dropfiles::ReadCallInfo,
     .lines = {dropfiles::CallInfoTable, FirstLines<dropfiles::kCallInfoLines>,
               dropfiles::kCallInfoReport},
     .hangUpExitCode = kHangUpExitOfCallInfoKinds,
     .noticePlace = 4},
    {.kind = dropfiles::kChainTxt,
     .name = "CHAIN.TXT",
     .read = dropfiles::ReadChainTxt,
     .noticePlace = 8},
    {.kind = dropfiles::kDorInfoDef,
     .name = "DORINFOx.DEF",
     .names = NamesDorInfo,
     .read = dropfiles::ReadDorInfo,
     .lines = {dropfiles::DorInfoTable, dropfiles::DorInfoLinesToWrite,
               dropfiles::kDorInfoReport},
     .noticePlace = 6},
    {.kind = dropfiles::kSfDoorsDat,
     .name = "SFDOORS.DAT",
     .read = dropfiles::ReadSfDoors,
     .lines = {dropfiles::SfDoorsTable, dropfiles::SfDoorsLinesToWrite,
               dropfiles::kSfDoorsReport},
     .noticePlace = 7},
    {.kind = dropfiles::kUserInfoDat,
     .name = "USERINFO.DAT",
     .read = dropfiles::ReadUserInfoWithDoorSys,
     .lines = {dropfiles::UserInfoTable, FirstLines<dropfiles::kUserInfoLines>,
               dropfiles::kUserInfoReport},
     .beforeWriteBack = MarkUserInfoHangUp,
     .hangUpExitCode = kHangUpExitOfCallInfoKinds,
     .noticePlace = 5},
    {.kind = dropfiles::kGtUserBbs,
     .name = "GTUSER.BBS",
     .read = dropfiles::ReadGtUserWithPortLines,
     .noticePlace = 9},
    {.kind = dropfiles::kTriBbsSys,
     .name = "TRIBBS.SYS",
     .read = dropfiles::ReadTriBbs,
     .lines = {dropfiles::TriBbsTable, FirstLines<dropfiles::kTriBbsLines>,
               dropfiles::kTriBbsReport},
     .noticePlace = 10},
};

// Names a line in the configuration notice.
constexpr std::size_t kNamesPerNoticeLine = 5;

// The configuration error, for whoever started the door: the run ends
// before anything is logged.
void TellNoFormat(tarvel::Door& door) {
  std::string names;
  for (const DropFileFormat& format : kFormats)
    names += std::string(names.empty() ? "" : ", ") + format.name;
  tarvel::TellSysop(door, door.state.ConfigFileName,
                    "line 1 \"" + tarvel::Visible(door.state.DropFilePath) +
                        "\" names no drop-file format: it must end in one of " +
                        names + "; nothing is logged in TARVEL.ERR");
}

// What became of the drop file since the door read it, or nullptr while it
// is the same file, unchanged. A BBS that cleans up or moves on to the next
// caller early deletes it or puts the next caller's file there: writing
// the door's caller back would make the one again or overwrite the other.
const char* ChangeOfDropFile(tarvel::Door& door) {
  if (!door.run.dropFileStamp) return nullptr;
  const dosio::FileStamp& read = *door.run.dropFileStamp;
  dosio::FileStamp now;
  if (door.pc.disk.Stamp(door.state.DropFilePath, now) != 0) return "deleted";
  if (now.device != read.device || now.inode != read.inode)
    return "replaced by another file";
  if (now == read) return nullptr;
  return "rewritten";
}

// The sysop learns of it in TARVEL.ERR, in a line of its own beside the
// error lines, and as an error in the system journal and on standard error
// where it is told (TellSysop).
void TellDropFileChanged(tarvel::Door& door, const char* change) {
  const std::string& path = door.state.DropFilePath;
  std::string what = std::string("was ") + change +
                     " during the run, so the door left it alone and wrote "
                     "nothing back";
  tarvel::AppendErrorLog(door.pc, "Tarvelin: " + tarvel::Visible(path) + " " +
                                      what + " ON " +
                                      dosio::DateText(door.pc.clock) + " AT " +
                                      dosio::TimeText(door.pc.clock));
  tarvel::TellSysop(door, path, what);
}

}  // namespace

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

std::vector<std::string> FormatsNotice() {
  std::vector<const DropFileFormat*> listed;
  for (const DropFileFormat& format : kFormats) listed.push_back(&format);
  std::sort(listed.begin(), listed.end(),
            [](auto* a, auto* b) { return a->noticePlace < b->noticePlace; });
  std::vector<std::string> lines;
  const std::size_t count = listed.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (i % kNamesPerNoticeLine == 0)
      lines.emplace_back();
    else
      lines.back() += ' ';
    lines.back() += listed[i]->name;
    if (i + 2 < count) lines.back() += ',';
    if (i + 2 == count) lines.back() += " or";
  }
  return lines;
}

void SelectDropFile(tarvel::Door& door) {
  tarvel::UnderTrap(door, tarvel::Module::kGetSys, [&] {
    for (const DropFileFormat& format : kFormats)
      if (NamesFormat(format, door.state.DropFilePath)) {
        format.read(door);
        if (WritesBack(format)) {
          dosio::FileStamp stamp;
          if (door.pc.disk.Stamp(door.state.DropFilePath, stamp) == 0)
            door.run.dropFileStamp = stamp;
        }
        return;
      }
    TellNoFormat(door);
    dropfiles::ConfigurationError(door, FormatsNotice());
  });
}

bool WriteDropFileBack(tarvel::Door& door) {
  const DropFileFormat* format = FormatOfKind(door.state.DropFileKind);
  if (format == nullptr) return false;
  if (const char* change = ChangeOfDropFile(door)) {
    TellDropFileChanged(door, change);
    return true;
  }
  if (format->beforeWriteBack != nullptr) format->beforeWriteBack(door.state);
  if (format->lines.table != nullptr)
    dropfiles::WriteLineFileBack(door, format->lines);
  else if (format->write != nullptr)
    format->write(door);
  return true;
}

int HangUpExitCode(std::int16_t kind) {
  const DropFileFormat* format = FormatOfKind(kind);
  return format == nullptr ? DropFileFormat{}.hangUpExitCode
                           : format->hangUpExitCode;
}

bool CarriesNextCallMark(std::int16_t kind) {
  const DropFileFormat* format = FormatOfKind(kind);
  return format != nullptr && format->nextCallMark;
}

}  // namespace registry
