// SPDX-License-Identifier: MIT
// Fields of the fixed-length records that PCBoard keeps (PCBOARD.SYS, the
// users file, USERS.SYS, the callers log): each is a run of bytes at an
// offset of the record's byte image. A layout is written down once as a
// table of Field constants that its reader and its writer both use; the
// getters and putters here touch only the bytes of the field they are given,
// so every other byte of an image is written back as it was read.
//
// Numbers are stored low byte first. A text is blank-padded; text0 is a text
// the BBS ends with a NUL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace dosio {
class Disk;
}

namespace dropfiles {

enum class FieldType { kText, kText0, kInt16, kInt32, kByte, kChar };

struct Field {
  std::size_t offset;
  std::size_t width;
  FieldType type;
  // The DoorState field it carries, or what it holds: a text in the field
  // rather than a pointer, so the layouts hold no address to relocate when
  // the door starts.
  char name[24];
};

constexpr std::size_t WidthOf(FieldType type, std::size_t textWidth) {
  switch (type) {
    case FieldType::kInt16:
      return 2;
    case FieldType::kInt32:
      return 4;
    case FieldType::kByte:
    case FieldType::kChar:
      return 1;
    default:
      return textWidth;
  }
}

// A layout is sound when its fields lie in offset order inside a record of
// `size` bytes, none overlaps the next, and every width fits its type.
template <std::size_t N>
constexpr bool LayoutFits(const Field (&fields)[N], std::size_t size) {
  std::size_t end = 0;
  for (const Field& field : fields) {
    if (field.width == 0 || field.width != WidthOf(field.type, field.width))
      return false;
    if (field.offset < end || field.offset + field.width > size) return false;
    end = field.offset + field.width;
  }
  return true;
}

using Image = std::span<std::uint8_t>;
using ConstImage = std::span<const std::uint8_t>;

// The field's bytes as they stand.
std::string GetText(ConstImage image, const Field& field);
// The field's bytes with every NUL turned into a blank, blanks stripped.
std::string GetText0(ConstImage image, const Field& field);
std::int16_t GetInt16(ConstImage image, const Field& field);
std::int32_t GetInt32(ConstImage image, const Field& field);
// The byte's code, 0 to 255.
int GetByte(ConstImage image, const Field& field);
// The one character as a one-character text.
std::string GetChar(ConstImage image, const Field& field);

// Left-aligned, padded with blanks, cut to the width (a char field too).
void PutText(Image image, const Field& field, std::string_view text);
void PutInt16(Image image, const Field& field, std::int16_t value);
// The low 16 bits of `value`, whatever its sign or size.
void PutLow16(Image image, const Field& field, std::int64_t value);
void PutInt32(Image image, const Field& field, std::int32_t value);
// The byte with code `value` (0 to 255).
void PutByte(Image image, const Field& field, std::uint8_t value);

// Copies bytes into an image (the image must be as long) and back.
void LoadImage(Image image, std::string_view bytes);
std::string ImageBytes(ConstImage image);

// Record files: record 1 starts at offset 0. A record number below 1 or
// one that starts at or past the end of the file is error 63 ("Bad record
// number"); a record cut short by the end of the file is 62 ("Input Past
// End"); a missing file is 53. Each raises at `place`.
void CheckRecord(dosio::Disk& disk, const std::string& path,
                 std::int64_t recordNumber, std::size_t recordSize, int place);
void ReadRecord(dosio::Disk& disk, const std::string& path,
                std::int64_t recordNumber, Image image, int place);
// Writes the whole image in place as the record, with one write.
void WriteRecord(dosio::Disk& disk, const std::string& path,
                 std::int64_t recordNumber, ConstImage image, int place);

}  // namespace dropfiles
