// SPDX-License-Identifier: MIT
// The top-ten bulletin offer, for doors that keep a top-ten list. A pointer
// file beside the program (its file name with ".BUL" added, so
// "Zembrol.EXE.BUL") names the list file; the list's first 14 lines are
// shown in fixed colours. The name read from the pointer file is kept in
// TopTenFileName, so a later call still finds the list when the pointer
// file has gone.
#include "session/top_ten.h"

#include <array>
#include <string>

#include "display/send_text.h"
#include "dosio/routines.h"
#include "session/input.h"
#include "session/prompts.h"
#include "tarvel/door.h"
#include "tarvel/errors.h"
#include "tarvel/text.h"

namespace session {
namespace {

using tarvel::Door;

// A pointer file shorter than this names no list.
constexpr std::size_t kShortestPointerFile = 10;

// The colour of each line of the list, in order.
constexpr std::array<int, 14> kLineColours{15, 10, 14, 12, 11, 11, 11,
                                           11, 11, 11, 11, 11, 11, 14};

// Places of the run-time errors, for the report's line.
constexpr int kReadPointerFile = 10;
constexpr int kReadListFile = 20;
constexpr int kReadListLine = 30;

void SorryNoList(tarvel::Door& door) {
  display::SendNewLines(door, 2);
  display::SendText(door, "Sorry, couldn't find the Top Ten List!",
                    {.foreground = 12, .bell = 1, .lineEnd = 1, .centre = 1});
  WaitForEnter(door);
}

// Asks whether to show the list; false when the caller answers N.
bool CallerWantsList(tarvel::Door& door) {
  display::SendText(
      door, "                Would you like to see the Top Ten List? [Y/n] > ",
      {.foreground = 14, .row = 11, .column = 1});
  session::GetInput(door, session::OneKeyInput(1));
  return tarvel::Upper(door.state.InputText) != "N";
}

}  // namespace

void OfferTopTenList(tarvel::Door& door, const std::string& ask) {
  tarvel::UnderTrap(door, tarvel::Module::kDisplay, [&] {
    tarvel::DoorState& s = door.state;
    display::ClearScreen(door);
    if (tarvel::Upper(ask) == "Y" && !CallerWantsList(door)) return;

    std::string pointerFile = tarvel::Trim(s.ProgramFileName) + ".BUL";
    if (dosio::FileCanBeOpened(door.pc, pointerFile) == -1) {
      std::string bytes;
      tarvel::Check(door.pc.disk.ReadFile(pointerFile, bytes), kReadPointerFile,
                    pointerFile);
      if (bytes.size() < kShortestPointerFile) {
        SorryNoList(door);
        return;
      }
      s.TopTenFileName = tarvel::TextReader(bytes).ReadLine(kReadPointerFile);
    }
    // No pointer file now and none read before: there is no list to name,
    // which the caller is told as for a pointer file that names none.
    if (s.TopTenFileName.empty()) {
      SorryNoList(door);
      return;
    }

    display::ClearScreen(door);
    std::string list;
    tarvel::Check(door.pc.disk.ReadFile(s.TopTenFileName, list), kReadListFile,
                  s.TopTenFileName);
    tarvel::TextReader lines(std::move(list));
    for (int colour : kLineColours)
      display::SendText(door, lines.ReadLine(kReadListLine),
                        {.foreground = colour, .lineEnd = 1});
    WaitForEnter(door);
  });
}

}  // namespace session
