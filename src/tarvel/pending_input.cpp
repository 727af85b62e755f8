// Placeholder until the input path, file display and prompts are written.
#include "display/detect_ansi.h"
#include "display/file_display.h"
#include "display/prompts.h"
#include "tarvel/door.h"
#include "tarvel/input.h"

namespace tarvel {
void GetInput(Door& door, const InputOptions&) { door.state.InputText = ""; }
void TranslateKey(Door&, const std::string&) {}
}  // namespace tarvel

namespace display {
void DisplayTextFile(tarvel::Door&, std::string&, int, int) {}
void DisplayFileBlocks(tarvel::Door&, std::string&, int) {}
void WaitForEnter(tarvel::Door&) {}
void AskContinueOrExit(tarvel::Door&) {}
void DetectAnsi(tarvel::Door& door) {
  if (door.state.LocalMode == 1) door.state.AnsiMode = -1;
}
}  // namespace display
