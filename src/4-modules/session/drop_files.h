// The registry of the drop-file formats the kit knows: one row each, with
// its DropFileKind, how the configured path names it, its reader and its
// writer. Start-up selects the reader by it and the exit writes back by it,
// so a new format is one row here (and its reader and writer).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tarvel {

struct Door;

struct DropFileFormat {
  std::int16_t kind;  // DropFileKind
  const char* name;
  // Whether the configured path names this format, for a format whose name
  // does not simply end the path; nullptr: the path ends with `name`.
  bool (*names)(const std::string& path);
  void (*read)(Door& door);
  void (*write)(Door& door);  // nullptr: nothing is written back
};

// Every format, in the order the selection tries them.
std::span<const DropFileFormat> DropFileFormats();
// The format of a DropFileKind, or nullptr (local mode's 0, for one).
const DropFileFormat* FormatOfKind(std::int16_t kind);

// The name of a format by its kind ("DOOR.SYS"); "" for none.
const char* DropFileFormatName(std::int16_t kind);

// Reads the drop file of the first format that DropFilePath names; a path
// that names none ends the run with the configuration notice.
void SelectDropFile(Door& door);
// Writes the drop file back in its format. False when DropFileKind has no
// format; true for a format that writes nothing back.
bool WriteDropFileBack(Door& door);

}  // namespace tarvel
