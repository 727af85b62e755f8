// SPDX-License-Identifier: MIT
// Tests of the configuration file's reader on the one line splitter: whole
// lines and comma items as BASIC's LINE INPUT and INPUT read them.
#include "tarvel/line_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarvel/errors.h"

namespace tarvel {
namespace {

// Reads items ('i') or lines ('l') in the order of `reads` and answers what
// each gave, "62" where it raised Input Past End.
std::vector<std::string> Reads(const std::string& bytes, const char* reads) {
  TextReader reader(bytes);
  std::vector<std::string> got;
  for (const char* r = reads; *r != '\0'; ++r) {
    try {
      got.push_back(*r == 'i' ? reader.ReadItem(0) : reader.ReadLine(0));
    } catch (const RunTimeError& error) {
      got.push_back(std::to_string(error.number));
      break;
    }
  }
  return got;
}

TEST(TextReader, LinesAndItemsAsBasicReadsThem) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* reads;
    std::vector<std::string> got;
  } cases[] = {
      {"lines of every line end",
       "a\r\nb\nc\rd",
       "lllll",
       {"a", "b", "c", "d", "62"}},
      {"an empty last line counts only with its end",
       "a\r\n\r\n",
       "lll",
       {"a", "", "62"}},
      {"Ctrl-Z ends the file",
       "a\r\nb\x1a"
       "c\r\n",
       "lll",
       {"a", "b", "62"}},
      {"items end at a comma or the line end",
       "  3  ,Y\r\nVIP\r\n",
       "iiii",
       {"3", "Y", "VIP", "62"}},
      {"a comma at a line's end leaves an empty item",
       "a,\r\nb",
       "iii",
       {"a", "", "b"}},
      {"a comma at the file's end leaves nothing", "a,", "ii", {"a", "62"}},
      {"a quoted item keeps its commas and drops what follows it",
       "\"VIP, GOLD\" x,next\r\n",
       "ii",
       {"VIP, GOLD", "next"}},
      {"an empty line is an empty item", "\r\nY\r\n", "ii", {"", "Y"}},
      {"blanks alone at the end are the end", "a\r\n   ", "ii", {"a", "62"}},
      {"a line after items takes the rest of the line",
       "1,2,3\r\nx",
       "ill",
       {"1", "2,3", "x"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Reads(c.bytes, c.reads), c.got) << c.what;
}

}  // namespace
}  // namespace tarvel
