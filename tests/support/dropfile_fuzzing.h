// SPDX-License-Identifier: MIT
// The fuzz harness of the drop-file readers: the fuzz input is the drop
// file of a format; the door must read it and write it back, or end through
// its own report, whatever the bytes. The other files the format reads are
// its test data's (tests/support/format_samples.h), so the fuzzer's bytes
// reach the reader. Everything happens on the test PC's disk in memory, and
// the test data is read from the host once, so an input costs no system
// call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "dropfiles/readers.h"
#include "format_samples.h"
#include "registry/drop_files.h"
#include "test_door.h"

namespace fakes {

inline void FuzzDropFile(std::int16_t kind, const std::uint8_t* data,
                         std::size_t size) {
  const FormatSample* sample = SampleOf(kind);
  if (sample == nullptr) __builtin_trap();  // a format without test data
  TestDoor t;
  PutSample(t, *sample, std::string(reinterpret_cast<const char*>(data), size));
  t.door.state.NewLine = "\r\n";
  if (t.RunToEnd([&] { registry::SelectDropFile(t.door); }) == -1)
    t.RunToEnd([&] { registry::WriteDropFileBack(t.door); });
}

}  // namespace fakes
