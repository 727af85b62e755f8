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
#include <string_view>

#include "dropfiles/readers.h"
#include "format_samples.h"
#include "registry/drop_files.h"
#include "test_door.h"

namespace fakes {

// `format` is the format's name in the registry ("DOOR.SYS"), which is
// how a test finds each format's fuzz target.
inline void FuzzDropFile(std::string_view format, const std::uint8_t* data,
                         std::size_t size) {
  const FormatSample* sample = nullptr;
  for (const registry::DropFileFormat& row : registry::DropFileFormats())
    if (row.name == format) sample = SampleOf(row.kind);
  if (sample == nullptr) __builtin_trap();  // no such format, or no data
  TestDoor t;
  PutSample(t, *sample, std::string(reinterpret_cast<const char*>(data), size));
  t.door.state.NewLine = "\r\n";
  if (t.RunToEnd([&] { registry::SelectDropFile(t.door); }) == -1)
    t.RunToEnd([&] { registry::WriteDropFileBack(t.door); });
}

}  // namespace fakes
