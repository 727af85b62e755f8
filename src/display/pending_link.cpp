// Placeholder until the status line, time watch and link are written.
#include "display/status_line.h"
#include "tarvel/door.h"
#include "tarvel/time_watch.h"

namespace display {
void ShowStatusLine(tarvel::Door& door) { tarvel::UpdateTimeAccounting(door); }
void ToggleSysopHelp(tarvel::Door&) {}
}  // namespace display

namespace tarvel {
std::int32_t ElapsedSeconds(std::int32_t earlier, std::int32_t later) {
  std::int32_t elapsed = later - earlier;
  return elapsed < 0 ? elapsed + 86400 : elapsed;
}
void UpdateTimeAccounting(Door&) {}
void CheckTimeLimits(Door&) {}
void RefreshSerialPort(Door&) {}
}  // namespace tarvel
