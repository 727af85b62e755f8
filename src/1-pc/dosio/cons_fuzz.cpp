// SPDX-License-Identifier: MIT
// Fuzzes the local console's ANSI driver with the door's screen layout: a
// text window of rows 1 to 23 above the status rows. Whatever the bytes, the
// cursor stays inside the window, the status rows are never written, and the
// bytes written in pieces leave the same screen as the bytes written whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "dosio/cons.h"
#include "dosio/video.h"

namespace {

constexpr int kWindowBottom = 23;

void PrepareScreen(dosio::VideoMemory& video) {
  for (int row = kWindowBottom + 1; row <= dosio::kScreenRows; ++row)
    for (int column = 1; column <= dosio::kScreenColumns; ++column)
      video.Poke(row, column, static_cast<std::uint8_t>('0' + row), 0x70);
  video.SetWindow(1, kWindowBottom);
}

void Require(bool condition) {
  if (!condition) std::abort();
}

// Whether rows `first` to `last` of two screens hold the same cells, each
// row compared as one stretch of cells where it stands (copies of the
// screens, compared cell by cell, were most of the time).
bool SameRows(const dosio::VideoMemory& a, const dosio::VideoMemory& b,
              int first, int last) {
  for (int row = first; row <= last; ++row)
    if (std::memcmp(a.Row(row), b.Row(row),
                    dosio::kScreenColumns * sizeof(dosio::Cell)) != 0)
      return false;
  return true;
}

void CheckInvariants(const dosio::VideoMemory& video,
                     const dosio::VideoMemory& original) {
  Require(video.CursorRow() >= 1 && video.CursorRow() <= kWindowBottom);
  Require(video.CursorColumn() >= 1 &&
          video.CursorColumn() <= dosio::kScreenColumns);
  Require(SameRows(video, original, kWindowBottom + 1, dosio::kScreenRows));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the piece length of the split writing.
  const std::size_t piece = data[0] % 16 + 1;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  dosio::VideoMemory original;
  PrepareScreen(original);

  dosio::VideoMemory whole = original;
  dosio::ConsDevice wholeCons(whole);
  wholeCons.Write(bytes);
  CheckInvariants(whole, original);

  dosio::VideoMemory split = original;
  dosio::ConsDevice splitCons(split);
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    splitCons.Write(bytes.substr(at, piece));
    CheckInvariants(split, original);
  }

  Require(SameRows(split, whole, 1, dosio::kScreenRows));
  Require(split.CursorRow() == whole.CursorRow());
  Require(split.CursorColumn() == whole.CursorColumn());
  Require(split.Attribute() == whole.Attribute());
  Require(split.Bells() == whole.Bells());
  return 0;
}
