// Placeholder until the chat, screen save and top-ten offer are written.
#include "display/top_ten.h"
#include "scrsave/screen_save.h"
#include "tarvel/chat.h"
#include "tarvel/input.h"

namespace tarvel {
void SysopChat(Door&) {}
void SysopShell(Door&) {}
}  // namespace tarvel

namespace scrsave {
void SaveScreen(tarvel::Door&, ScreenBuffer&, int, int) {}
void ResendScreen(tarvel::Door&, const ScreenBuffer&) {}
}  // namespace scrsave

namespace display {
void OfferTopTenList(tarvel::Door&, const std::string&) {}
}  // namespace display
