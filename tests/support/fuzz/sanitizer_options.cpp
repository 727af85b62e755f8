// SPDX-License-Identifier: MIT
// AddressSanitizer's defaults for the fuzz targets (ASAN_OPTIONS still
// overrides each of them). A freed block waits in the quarantine, where any
// use of it is reported, until the blocks freed after it pass the
// quarantine's size: 256 MB by default, so the allocations of a run of
// inputs land on memory not touched for a long time, with a page fault or
// cache misses each. One input frees far below a megabyte, so 16 MB still
// keeps each freed block in the quarantine for the rest of its input and
// many inputs after it.
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=16";
}
