// SPDX-License-Identifier: MIT
// A small file of the system (/proc, /sys), read with the system's calls:
// the door holds no C++ streams, whose locale and tables every start of a
// program holding them sets up and relocates (see src/5-door/zembrol/main.cpp).
#pragma once

#include <cstddef>
#include <string>

namespace serial {

// Up to `limit` bytes of the file; "" when it cannot be read.
std::string ReadSystemFile(const std::string& path, std::size_t limit);

}  // namespace serial
