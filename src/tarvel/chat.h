// The sysop chat: a shared typing screen for sysop and caller.
#pragma once

namespace tarvel {

struct Door;

void SysopChat(Door& door);

}  // namespace tarvel
