// SPDX-License-Identifier: MIT
// Fuzzes the DOOR.SYS reader and its write-back.
#include "dropfile_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fakes::FuzzDropFile("DOOR.SYS", data, size);
  return 0;
}
