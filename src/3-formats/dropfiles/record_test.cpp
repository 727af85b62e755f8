// SPDX-License-Identifier: MIT
// Tests of record fields and record files.
#include "dropfiles/record.h"

#include <gtest/gtest.h>

#include <array>

#include "pcboard_test_node.h"
#include "tarvel/errors.h"
#include "test_door.h"

namespace dropfiles {
namespace {

using pcb_test::LowFirst;

// The fields of an invented 20-byte record. Bytes 0 to 2 and 18 to 19 belong to no field, so a
// write that strays outside its field can be seen there.
constexpr Field kShort{3, 2, FieldType::kInt16, "short"};
constexpr Field kLong{5, 4, FieldType::kInt32, "long"};
constexpr Field kName{9, 8, FieldType::kText, "name"};
// Covers the same bytes as kName, so one image can be read both as blank-padded and as NUL-ended
// text.
constexpr Field kName0{9, 8, FieldType::kText0, "name0"};
constexpr Field kOne{17, 1, FieldType::kByte, "byte"};

std::array<std::uint8_t, 20> Filled(std::uint8_t value) {
  std::array<std::uint8_t, 20> image;
  image.fill(value);
  return image;
}

// Reading and writing are each checked against raw bytes, not only against each other; a getter
// and a putter with the same wrong byte order would otherwise agree.
TEST(RecordField, NumbersAreLowByteFirstAndSignExtended) {
  struct Case {
    std::int64_t stored;  // the bytes of the field, as a number
    std::int16_t asInt16;
  } cases[] = {{0x0001, 1},      {0x0100, 256}, {0x7FFF, 32767},
               {0x8000, -32768}, {0xFFFF, -1},  {0x84BF, -31553}};
  for (const Case& c : cases) {
    auto image = Filled(0xAA);
    // Places the bytes without the putter under test. 84BF is 33983, and less 65536 that is
    // -31553.
    LoadImage(std::span(image).subspan(3, 2), LowFirst(c.stored, 2));
    EXPECT_EQ(GetInt16(image, kShort), c.asInt16) << c.stored;
    auto back = Filled(0xAA);
    PutInt16(back, kShort, c.asInt16);
    // Compares all 20 bytes, so the AA filling around the field must have survived as well.
    EXPECT_EQ(back, image) << c.stored;
  }
  auto image = Filled(0);
  PutInt32(image, kLong, -2);
  EXPECT_EQ(ImageBytes(image).substr(5, 4), LowFirst(-2, 4));
  EXPECT_EQ(GetInt32(image, kLong), -2);
  // 2457600 is 258000 in hexadecimal, stored as 00 80 25 00: the 80 in the second byte must not be
  // taken for a sign.
  PutInt32(image, kLong, 2457600);
  EXPECT_EQ(GetInt32(image, kLong), 2457600);
}

TEST(RecordField, Low16KeepsValuesPast32767) {
  auto image = Filled(0);
  PutLow16(image, kShort, 33983);  // a day number of 1993
  EXPECT_EQ(ImageBytes(image).substr(3, 2), "\xBF\x84");
  // GetInt16 gives -31553 here; the cast to unsigned brings back the number that was stored.
  EXPECT_EQ(static_cast<std::uint16_t>(GetInt16(image, kShort)), 33983);
  PutLow16(image, kShort, 70000);
  // Only the remainder is kept, 4464.
  EXPECT_EQ(static_cast<std::uint16_t>(GetInt16(image, kShort)), 70000 - 65536);
  PutLow16(image, kShort, -1);
  EXPECT_EQ(GetInt16(image, kShort), -1);
}

TEST(RecordField, TextsArePaddedCutAndStripped) {
  auto image = Filled('#');
  PutText(image, kName, "JOHN");
  EXPECT_EQ(GetText(image, kName), "JOHN    ");
  PutText(image, kName, "JOHN SMITHERS");
  EXPECT_EQ(GetText(image, kName), "JOHN SMI");
  // An empty text still writes the field: its one byte becomes a blank instead of keeping the #
  // from before.
  PutText(image, kOne, "");
  EXPECT_EQ(GetChar(image, kOne), " ");
  // Only the field's own bytes change.
  std::string bytes = ImageBytes(image);
  // The name and the one-byte field together cover bytes 9 to 17, so nine # before them and two
  // after them must remain.
  EXPECT_EQ(bytes.substr(0, 9), "#########");
  EXPECT_EQ(bytes.substr(18), "##");

  // text0: the NULs become blanks, then the blanks are stripped; what
  // follows the first NUL stays part of the text.
  struct Case {
    // A string built with an explicit length, since a plain literal would end at its first NUL and
    // LoadImage needs all eight bytes.
    std::string stored;
    const char* read;
  } cases[] = {{std::string("JOHN DOE", 8), "JOHN DOE"},
               {std::string("JOHN\0\0\0\0", 8), "JOHN"},
               {std::string("JO\0\0X\0\0\0", 8), "JO  X"},
               {std::string(" \0AB\0\0\0\0", 8), "AB"},
               {std::string(8, '\0'), ""}};
  for (const Case& c : cases) {
    LoadImage(std::span(image).subspan(9, 8), c.stored);
    EXPECT_EQ(GetText0(image, kName0), c.read);
  }
}

// The checks run at compile time, so a broken LayoutFits stops the build rather than failing a
// test. The good layout ends at byte 6 and therefore fits a record of 6 but not of 5.
TEST(RecordField, LayoutsMustFitTheirRecord) {
  constexpr Field good[] = {{0, 2, FieldType::kInt16, "a"},
                            {2, 3, FieldType::kText, "b"},
                            {5, 1, FieldType::kByte, "c"}};
  constexpr Field overlapping[] = {{0, 4, FieldType::kText, "a"},
                                   {3, 1, FieldType::kChar, "b"}};
  // A 16-bit number needs two bytes, so a width of one is refused however large the record is.
  constexpr Field wrongWidth[] = {{0, 1, FieldType::kInt16, "a"}};
  static_assert(LayoutFits(good, 6));
  static_assert(!LayoutFits(good, 5));
  static_assert(!LayoutFits(overlapping, 10));
  static_assert(!LayoutFits(wrongWidth, 10));
}

class RecordFileTest : public ::testing::Test {
 protected:
  // Three 10-byte records "0000000000", "1111111111", "2222222222".
  RecordFileTest() { t.WriteFile("RECORDS", "0000000000111111111122222222"); }
  // Gives the number of the error raised, or 0 when the record was read. The place 7 handed to
  // ReadRecord must come back as the error's line.
  int ErrorOf(std::int64_t number) {
    std::array<std::uint8_t, 10> image{};
    try {
      ReadRecord(t.door.pc.disk, "RECORDS", number, image, 7);
    } catch (const tarvel::RunTimeError& error) {
      EXPECT_EQ(error.line, 7);
      return error.number;
    }
    // Reached only when nothing was raised: record 1 must hold ten '0' and record 2 ten '1', which
    // shows that numbering starts at 1.
    EXPECT_EQ(ImageBytes(image), std::string(10, '0' + number - 1));
    return 0;
  }
  fakes::TestDoor t;
};

TEST_F(RecordFileTest, ReadsWholeRecordsAndReportsBadNumbers) {
  // The file holds two whole records and 8 bytes of a third.
  struct Case {
    std::int64_t number;
    int error;
  } cases[] = {{1, 0}, {2, 0}, {3, 62}, {4, 63}, {0, 63}, {-1, 63}};
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.number), c.error) << c.number;

  std::array<std::uint8_t, 10> image{};
  try {
    ReadRecord(t.door.pc.disk, "MISSING", 1, image, 7);
    // Without this, a ReadRecord that raised nothing would let the test pass.
    FAIL() << "no error";
  } catch (const tarvel::RunTimeError& error) {
    EXPECT_EQ(error.number, 53);
  }
}

TEST_F(RecordFileTest, WritesOneRecordInPlace) {
  std::array<std::uint8_t, 10> image;
  LoadImage(image, "ABCDEFGHIJ");
  // The lower-case name must reach the existing RECORDS. Record 2 covers bytes 10 to 19, and the
  // cut-off third record behind it keeps its 8 bytes.
  WriteRecord(t.door.pc.disk, "records", 2, image,
              7);  // found whatever its case
  EXPECT_EQ(t.ReadFile("RECORDS"), "0000000000ABCDEFGHIJ22222222");
  EXPECT_FALSE(t.FileExists("records"));
  try {
    // WriteRecord does not go through CheckRecord, so its own test of the number needs a case
    // here.
    WriteRecord(t.door.pc.disk, "RECORDS", 0, image, 7);
    FAIL() << "no error";
  } catch (const tarvel::RunTimeError& error) {
    EXPECT_EQ(error.number, 63);
  }
}

}  // namespace
}  // namespace dropfiles
