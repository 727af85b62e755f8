// SPDX-License-Identifier: MIT
// Fuzzes the USERINFO.DAT reader and its write-back.
#include "dropfile_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fakes::FuzzDropFile("USERINFO.DAT", data, size);
  return 0;
}
