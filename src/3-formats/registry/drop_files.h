// SPDX-License-Identifier: MIT
// The registry of the drop-file formats the kit knows: one row each, with
// every fact of the format that the kit uses outside its reader and its
// line table. Start-up selects the reader by it, the notice of a path that
// names none lists it, the exit writes back and hangs up by it, and the
// sysop's next-call keys ask it; so a new format is one row here, its
// reader and its table (or writer).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dropfiles/line_table.h"

namespace tarvel {
struct Door;
struct DoorState;
}  // namespace tarvel

namespace registry {

struct DropFileFormat {
  std::int16_t kind;  // DropFileKind
  const char* name;
  // Whether the configured path names this format, for a format whose name
  // does not simply end the path; nullptr: the path ends with `name`.
  bool (*names)(const std::string& path) = nullptr;
  void (*read)(tarvel::Door& door) = nullptr;
  // The write-back: a line-file format by its table, a record format by
  // its writer; a format with neither writes nothing back.
  dropfiles::LineWriteBack lines = {};
  void (*write)(tarvel::Door& door) = nullptr;
  // What the run leaves in the file before it is written back, beyond its
  // table (a mark of the hang-up, for one).
  void (*beforeWriteBack)(tarvel::DoorState& s) = nullptr;
  // The exit code that tells the BBS the door hung up.
  int hangUpExitCode = 62;
  // Whether the format carries the sysop's next-call mark (Alt-N, Alt-X).
  bool nextCallMark = false;
  // Its place in the configuration notice's list of the formats.
  int noticePlace = 0;
};

// Whether the run writes the format's drop file back at its end.
inline bool WritesBack(const DropFileFormat& format) {
  return format.lines.table != nullptr || format.write != nullptr;
}

// Every format, in the order the selection tries them.
std::span<const DropFileFormat> DropFileFormats();
// The format of a DropFileKind, or nullptr (local mode's 0, for one).
const DropFileFormat* FormatOfKind(std::int16_t kind);

// The name of a format by its kind ("DOOR.SYS"); "" for none.
const char* DropFileFormatName(std::int16_t kind);

// The lines of the configuration notice that name the formats: five names
// a line, the last two joined by "or".
std::vector<std::string> FormatsNotice();

// Reads the drop file of the first format that DropFilePath names; a path
// that names none ends the run with the configuration notice.
void SelectDropFile(tarvel::Door& door);
// Writes the drop file back in its format. False when DropFileKind has no
// format; true for a format that writes nothing back.
bool WriteDropFileBack(tarvel::Door& door);

// The exit code of a hang-up in the format of `kind` (62 without one).
int HangUpExitCode(std::int16_t kind);
// Whether the drop file read carries the sysop's next-call mark.
bool CarriesNextCallMark(std::int16_t kind);

}  // namespace registry
