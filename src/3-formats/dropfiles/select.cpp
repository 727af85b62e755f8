// SPDX-License-Identifier: MIT
// What the selection of the drop file needs of the formats: the notice of
// a path that names none, the two readers that take more than their own
// file, and the test that the file can be read.
#include "dosio/routines.h"
#include "dropfiles/readers.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"
#include "tarvel/line_file.h"
#include "tarvel/report_error.h"
#include "tarvel/text.h"

namespace dropfiles {
namespace {

// DOS opens no path longer than this.
constexpr std::size_t kLongestDosPath = 79;

}  // namespace

using tarvel::Int16Value;

using tarvel::Door;

void ConfigurationError(Door& door, const std::vector<std::string>& formats) {
  dosio::VideoMemory& video = door.pc.video;
  video.Bell();
  video.PrintLine("");
  video.PrintLine(
      "Configuration error!  You must specify the path to one of the "
      "following:");
  for (const std::string& line : formats) video.PrintLine(line);
  dosio::DelaySeconds(door.pc, 3);
  tarvel::EndProgram(door, 0);
}

void ReadGtUserWithPortLines(Door& door) {
  tarvel::DoorState& s = door.state;
  tarvel::TextReader& config = *door.run.config;
  if (!config.AtEnd()) {
    s.ComPortText = config.ReadLine(9);
    s.ComPort = Int16Value(s.ComPortText, 9);
    if (!config.AtEnd()) s.NodeNumber = Int16Value(config.ReadLine(9), 9);
  }
  if (s.ComPort < 1) s.ComPort = 1;
  if (s.NodeNumber < 1) s.NodeNumber = 1;
  ReadGtUser(door);
}

void ReadUserInfoWithDoorSys(Door& door) {
  tarvel::DoorState& s = door.state;
  s.SavedDropFilePath = s.DropFilePath;
  s.DropFilePath =
      s.DropFilePath.substr(0, s.DropFilePath.size() - 12) + "DOOR.SYS";
  ReadDoorSys(door);
  s.DropFilePath = s.SavedDropFilePath;
  ReadUserInfo(door);
}

void CheckDropFile(Door& door, const std::string& path, int reportNumber) {
  if (dosio::FileCanBeOpened(door.pc, path) == -1) return;
  dosio::VideoMemory& video = door.pc.video;
  video.ClearWindow();
  video.Bell();
  video.SetColour(12, 0);
  video.Locate(19, 20);
  video.Print("Error reading System File!!");
  dosio::DelaySecondsOrKey(door.pc, 4);
  // Why, as far as the door can tell: the file's own state, and for the
  // configured drop file what its line may have lost.
  std::string why;
  std::string bytes;
  int error = tarvel::ReadLineFileBytes(door.pc.disk, path, bytes);
  if (error != 0 && error != tarvel::kFileNotFound)
    why = "it is there but cannot be read: " + tarvel::FileErrorCause(error);
  if (path.size() > kLongestDosPath)
    why += std::string(why.empty() ? "" : "; ") + "its path is longer than " +
           std::to_string(kLongestDosPath) + " characters";
  auto add = [&why](const std::string& note) {
    why += (why.empty() ? "" : "; ") + note;
  };
  if (path == door.state.DropFilePath) {
    for (const std::string& variable : door.run.unsetTokenVariables)
      add(variable + " is not set");
    for (const tarvel::InvisibleCharacter& character :
         door.run.dropFileLineInvisibles)
      add("configuration line 1 holds " + tarvel::Describe(character));
  }
  tarvel::ReportError(door, tarvel::kFileNotFound, reportNumber, path, why);
}

}  // namespace dropfiles
