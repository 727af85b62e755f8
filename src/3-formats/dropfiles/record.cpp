// SPDX-License-Identifier: MIT
// The field getters and putters of record images and the record files.
#include "dropfiles/record.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "dosio/disk.h"
#include "tarvel/errors.h"
#include "tarvel/text.h"

namespace dropfiles {

using tarvel::Trim;

namespace {

// The bytes as a string, copied whole rather than byte by byte.
std::string AsText(ConstImage bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Returns a view, not a copy, so it lives only as long as the image. The assert is gone in a build
// with NDEBUG; the layout must guarantee that the field fits, which LayoutFits can check at
// compile time.
ConstImage Bytes(ConstImage image, const Field& field) {
  assert(field.offset + field.width <= image.size());
  return image.subspan(field.offset, field.width);
}

std::uint32_t LowBytesFirst(ConstImage bytes) {
  std::uint32_t value = 0;
  // Goes from the last byte to the first, so the highest byte is shifted furthest: BF 84 becomes
  // 84, then 84BF, which is 33983.
  for (std::size_t i = bytes.size(); i-- > 0;) value = value << 8 | bytes[i];
  return value;
}

// The reverse of LowBytesFirst. Signed values arrive converted to unsigned, which keeps their bit
// pattern: -2 as four bytes is FE FF FF FF.
void PutLowBytesFirst(Image image, const Field& field, std::uint32_t value) {
  assert(field.offset + field.width <= image.size());
  for (std::size_t i = 0; i < field.width; ++i) {
    image[field.offset + i] = static_cast<std::uint8_t>(value & 0xFF);
    value >>= 8;
  }
}

}  // namespace

std::string GetText(ConstImage image, const Field& field) {
  return AsText(Bytes(image, field));
}

std::string GetText0(ConstImage image, const Field& field) {
  std::string text = GetText(image, field);
  // Must come before Trim, so that NUL padding is stripped along with the blanks.
  for (char& c : text)
    if (c == '\0') c = ' ';
  return Trim(text);
}

std::int16_t GetInt16(ConstImage image, const Field& field) {
  assert(field.type == FieldType::kInt16);
  // Narrowing to 16 signed bits gives the sign back: FFFF is -1, not 65535.
  return static_cast<std::int16_t>(LowBytesFirst(Bytes(image, field)));
}

std::int32_t GetInt32(ConstImage image, const Field& field) {
  assert(field.type == FieldType::kInt32);
  return static_cast<std::int32_t>(LowBytesFirst(Bytes(image, field)));
}

int GetByte(ConstImage image, const Field& field) {
  assert(field.width == 1);
  return Bytes(image, field)[0];
}

std::string GetChar(ConstImage image, const Field& field) {
  assert(field.width == 1);
  return GetText(image, field);
}

void PutText(Image image, const Field& field, std::string_view text) {
  assert(field.offset + field.width <= image.size());
  std::size_t taken = std::min(text.size(), field.width);
  // An empty string_view may hold a null pointer, which memcpy must not be given even for zero
  // bytes.
  if (taken > 0) std::memcpy(image.data() + field.offset, text.data(), taken);
  std::fill(image.begin() + field.offset + taken,
            image.begin() + field.offset + field.width, ' ');
}

void PutInt16(Image image, const Field& field, std::int16_t value) {
  assert(field.type == FieldType::kInt16);
  PutLowBytesFirst(image, field, static_cast<std::uint16_t>(value));
}

// Drops the higher bits without raising an error: 70000 is stored as 4464. A caller that wants an
// overflow reported has to test the value first.
void PutLow16(Image image, const Field& field, std::int64_t value) {
  assert(field.type == FieldType::kInt16);
  PutLowBytesFirst(image, field, static_cast<std::uint16_t>(value & 0xFFFF));
}

void PutInt32(Image image, const Field& field, std::int32_t value) {
  assert(field.type == FieldType::kInt32);
  PutLowBytesFirst(image, field, static_cast<std::uint32_t>(value));
}

void PutByte(Image image, const Field& field, std::uint8_t value) {
  assert(field.width == 1);
  image[field.offset] = value;
}

void LoadImage(Image image, std::string_view bytes) {
  assert(bytes.size() == image.size());
  if (!image.empty()) std::memcpy(image.data(), bytes.data(), image.size());
}

std::string ImageBytes(ConstImage image) { return AsText(image); }

// The size is asked for first, so a missing file is reported as such even when the number is bad
// too. The start is tested before the end because a record wholly past the end fails both tests
// and must give 63, not 62. In a 28-byte file of 10-byte records, record 3 starts at 20 and would
// end at 30: 62; record 4 starts at 30: 63.
void CheckRecord(dosio::Disk& disk, const std::string& path,
                 std::int64_t recordNumber, std::size_t recordSize, int place) {
  std::int64_t size = 0;
  tarvel::Check(disk.FileSize(path, size), place, path);
  if (recordNumber < 1) tarvel::RaiseError(tarvel::kBadRecordNumber, place);
  std::int64_t start =
      (recordNumber - 1) * static_cast<std::int64_t>(recordSize);
  if (start >= size) tarvel::RaiseError(tarvel::kBadRecordNumber, place);
  if (start + static_cast<std::int64_t>(recordSize) > size)
    tarvel::RaiseError(tarvel::kInputPastEnd, place);
}

void ReadRecord(dosio::Disk& disk, const std::string& path,
                std::int64_t recordNumber, Image image, int place) {
  CheckRecord(disk, path, recordNumber, image.size(), place);
  // The bytes go to a string first, so the caller's image stays untouched unless a whole record
  // was read.
  std::string bytes;
  std::int64_t start =
      (recordNumber - 1) * static_cast<std::int64_t>(image.size());
  tarvel::Check(disk.ReadAt(path, start, image.size(), bytes), place, path);
  // The file may have been cut between the check and the read.
  if (bytes.size() != image.size())
    tarvel::RaiseError(tarvel::kInputPastEnd, place);
  LoadImage(image, bytes);
}

// Checks only the number, not the file's size. A caller that must not write past the last record,
// or must find the error before changing anything, calls CheckRecord beforehand.
void WriteRecord(dosio::Disk& disk, const std::string& path,
                 std::int64_t recordNumber, ConstImage image, int place) {
  if (recordNumber < 1) tarvel::RaiseError(tarvel::kBadRecordNumber, place);
  std::int64_t start =
      (recordNumber - 1) * static_cast<std::int64_t>(image.size());
  tarvel::Check(disk.WriteAt(path, start, ImageBytes(image)), place, path);
}

}  // namespace dropfiles
