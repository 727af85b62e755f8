// SPDX-License-Identifier: MIT
// Fuzzes the SFDOORS.DAT reader and its write-back.
#include "dropfile_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fakes::FuzzDropFile("SFDOORS.DAT", data, size);
  return 0;
}
