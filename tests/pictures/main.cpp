// SPDX-License-Identifier: MIT
// zembrol_pictures: the README's pictures of the door's screens, from the
// built door's own output (scripts/pictures runs it for `make pictures`
// and for the check of .ci/run).
//
//   zembrol_pictures screens FOLDER [CLOCK]
//       runs the door on copies of the example node and writes each of its
//       screens (fakes::CaptureDoorScreens) as FOLDER/NAME.screen, the text
//       form of its cells; CLOCK ("1994-01-04 14:40:00", UTC) is the time
//       of day the door's clock starts from
//   zembrol_pictures image SCREEN IMAGE
//       writes the cells of the text form SCREEN as the binary screen image
//       (character and attribute, cell by cell) that ansilove renders
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "door_screens.h"
#include "screen_cells.h"

namespace {

int Usage() {
  std::cerr << "usage: zembrol_pictures screens FOLDER [CLOCK]\n"
               "       zembrol_pictures image SCREEN IMAGE\n";
  return 2;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  try {
    if (command == "screens" && (argc == 3 || argc == 4)) {
      fakes::DoorScreensOptions options;
      if (argc == 4) options.clockStart = argv[3];
      for (const fakes::DoorScreen& screen : fakes::CaptureDoorScreens(options))
        WriteFile(std::filesystem::path(argv[2]) / (screen.name + ".screen"),
                  fakes::ScreenText(screen.cells));
      return 0;
    }
    if (command == "image" && argc == 4) {
      WriteFile(argv[3], fakes::ScreenImage(
                             fakes::CellsFromScreenText(ReadFile(argv[2]))));
      return 0;
    }
  } catch (const std::exception& error) {
    std::cerr << "zembrol_pictures: " << error.what() << "\n";
    return 1;
  }
  return Usage();
}
