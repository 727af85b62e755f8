// SPDX-License-Identifier: MIT
// The top-ten bulletin offer for doors that keep a top-ten list.
#pragma once

#include <string>

namespace tarvel {
struct Door;
}

namespace session {

void OfferTopTenList(tarvel::Door& door, const std::string& ask);

}  // namespace session
