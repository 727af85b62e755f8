// SPDX-License-Identifier: MIT
// The door's own TCP connection to a port on which the BBS waits for it,
// as BBSes that bridge their doors over TCP do.
#pragma once

#include <string>

namespace serial {

// How long the door tries to reach the BBS.
constexpr int kConnectTimeoutMs = 10000;

// A connected socket (close-on-exec, Nagle off for typing), or -1 with the
// reason in `problem`. Every address of `host` is tried in turn.
int ConnectTcp(const std::string& host, const std::string& port,
               std::string& problem);

}  // namespace serial
