// SPDX-License-Identifier: MIT
// Fuzzes the PCBOARD.SYS reader and its write-back.
#include "dropfile_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fakes::FuzzDropFile("PCBOARD.SYS", data, size);
  return 0;
}
