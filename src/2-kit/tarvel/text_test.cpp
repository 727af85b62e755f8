// SPDX-License-Identifier: MIT
// Tests of the blank trimming the drop-file readers take their fields with.
#include "tarvel/text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tarvel {
namespace {

TEST(Trim, RemovesBlanksOnlyAndOnlyAtTheEnds) {
  struct Case {
    std::string_view text, both, left, right;
  };
  const Case cases[] = {
      {"", "", "", ""},
      {"   ", "", "", ""},
      {"JOHN", "JOHN", "JOHN", "JOHN"},
      {"  JOHN DOE  ", "JOHN DOE", "JOHN DOE  ", "  JOHN DOE"},
      {" x", "x", "x", " x"},
      {"x ", "x", "x ", "x"},
      // A tab, a CR or a NUL is no blank: it stays.
      {"\t5 \r", "\t5 \r", "\t5 \r", "\t5 \r"},
      {std::string_view(" \0 ", 3), std::string_view("\0", 1),
       std::string_view("\0 ", 2), std::string_view(" \0", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(Trim(c.text), c.both);
    EXPECT_EQ(TrimmedView(c.text), c.both);
    EXPECT_EQ(TrimLeft(c.text), c.left);
    EXPECT_EQ(TrimRight(c.text), c.right);
  }
  // The view stands in the text itself.
  std::string_view text = "  AB ";
  EXPECT_EQ(TrimmedView(text).data(), text.data() + 2);
}

}  // namespace
}  // namespace tarvel
