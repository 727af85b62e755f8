// SPDX-License-Identifier: MIT
// The screens the README's pictures are made of, taken from the built door
// at the first page of the example caller's denial screen: what the
// caller's BBS terminal and plain terminal show, and the sysop's tmux pane
// with the status line and then the help page. These tests hold what each
// picture is there to show; `scripts/pictures --check` holds every cell.
#include "door_screens.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tmux_pane.h"
#include "tools.h"

namespace {

using fakes::DoorScreen;
using fakes::RowText;
using fakes::ScreenCells;

const dosio::Cell& CellAt(const ScreenCells& cells, int row, int column) {
  return cells[(row - 1) * dosio::kScreenColumns + column - 1];
}

// The column (from 1) where `text` stands on a row; 0 when it does not. The
// row's text is UTF-8, so the column is counted in characters.
int ColumnOf(const ScreenCells& cells, int row, const std::string& text) {
  std::string shown = RowText(cells, row);
  std::size_t at = shown.find(text);
  if (at == std::string::npos) return 0;
  int column = 1;
  for (std::size_t i = 0; i < at; ++i)
    if ((static_cast<unsigned char>(shown[i]) & 0xC0) != 0x80) ++column;
  return column;
}

// The attribute of every cell of `text` where it stands on the row, or -1
// when its cells do not share one.
int AttributeOf(const ScreenCells& cells, int row, const std::string& text) {
  int column = ColumnOf(cells, row, text);
  if (column == 0) return -1;
  int attribute = CellAt(cells, row, column).attribute;
  for (std::size_t i = 1; i < text.size(); ++i)
    if (CellAt(cells, row, column + static_cast<int>(i)).attribute != attribute)
      return -1;
  return attribute;
}

class DoorScreens : public ::testing::Test {
 protected:
  // One pair of runs serves every test; a failed one leaves no screens.
  static void SetUpTestSuite() {
    if (!fakes::HaveTmux()) return;
    try {
      screens_ = new std::vector<DoorScreen>(fakes::CaptureDoorScreens({}));
    } catch (const std::exception& error) {
      failure_ = new std::string(error.what());
    }
  }
  static void TearDownTestSuite() {
    delete screens_;
    delete failure_;
    screens_ = nullptr;
    failure_ = nullptr;
  }
  void SetUp() override {
    if (!fakes::HaveTmux()) GTEST_SKIP() << fakes::MissingTool("tmux");
    ASSERT_EQ(failure_, nullptr) << *failure_;
    ASSERT_EQ(screens_->size(), 4u);
  }
  static const ScreenCells& Screen(std::string_view name) {
    for (const DoorScreen& screen : *screens_)
      if (screen.name == name) return screen.cells;
    ADD_FAILURE() << "no screen " << name;
    return (*screens_)[0].cells;
  }

  static std::vector<DoorScreen>* screens_;
  static std::string* failure_;
};

std::vector<DoorScreen>* DoorScreens::screens_ = nullptr;
std::string* DoorScreens::failure_ = nullptr;

TEST_F(DoorScreens, ComeInTheirOrder) {
  std::vector<std::string> names;
  for (const DoorScreen& screen : *screens_) names.push_back(screen.name);
  EXPECT_EQ(names, (std::vector<std::string>{"caller-ansi", "sysop-status",
                                             "sysop-help", "caller-plain"}));
}

// The BBS terminal shows ZEMBROL.ANS in its colours and CP437 box, the
// prompt centred on row 23 with its blinking keys, and nothing of the
// sysop's two rows.
TEST_F(DoorScreens, BbsTerminalShowsTheAnsiScreenInItsColours) {
  const ScreenCells& caller = Screen("caller-ansi");
  EXPECT_EQ(CellAt(caller, 1, 1), (dosio::Cell{0xC9, 0x0b}));  // ╔
  EXPECT_EQ(CellAt(caller, 2, 1), (dosio::Cell{0xBA, 0x0b}));  // ║
  EXPECT_EQ(AttributeOf(caller, 2, "Z E M B R O L"), 0x0e);
  EXPECT_EQ(AttributeOf(caller, 6, "ACCESS DENIED"), 0x0c);
  EXPECT_EQ(ColumnOf(caller, 23, "Press (ENTER) to Continue or (E) to Exit"),
            20);
  EXPECT_EQ(AttributeOf(caller, 23, "Press ("), 0x0c);
  EXPECT_EQ(AttributeOf(caller, 23, "ENTER"), 0x8f);
  for (int row = 24; row <= 25; ++row)
    EXPECT_EQ(RowText(caller, row), std::string(80, ' ')) << "row " << row;
}

// The plain terminal shows ZEMBROL.ASC in ASCII, in its one colour.
TEST_F(DoorScreens, PlainTerminalShowsThePlainScreen) {
  const ScreenCells& caller = Screen("caller-plain");
  EXPECT_EQ(ColumnOf(caller, 1, "+----"), 1);
  EXPECT_NE(ColumnOf(caller, 2, "Z E M B R O L"), 0);
  bool prompt = false;
  for (int row = 1; row <= 23; ++row)
    prompt = prompt || ColumnOf(caller, row, "Press (ENTER) to Continue") > 0;
  EXPECT_TRUE(prompt);
  for (const dosio::Cell& cell : caller) {
    EXPECT_LT(cell.character, 0x80);
    EXPECT_EQ(cell.attribute, 0x07);
  }
}

// The sysop sees the caller's rows 1 to 23 as the caller does, and the
// status line below them: the node in yellow on red, the rest black on
// light grey.
TEST_F(DoorScreens, SysopSeesTheCallersTextAndTheStatusLine) {
  const ScreenCells& caller = Screen("caller-ansi");
  const ScreenCells& sysop = Screen("sysop-status");
  for (int row = 1; row <= dosio::kWindowRows; ++row) {
    EXPECT_EQ(RowText(sysop, row), RowText(caller, row)) << "row " << row;
    for (int column = 1; column <= dosio::kScreenColumns; ++column) {
      // Of a blank (the door writes NULs too) only the background shows.
      std::uint8_t character = CellAt(caller, row, column).character;
      int shown = character == ' ' || character == 0 ? 0xF0 : 0xFF;
      EXPECT_EQ(CellAt(sysop, row, column).attribute & shown,
                CellAt(caller, row, column).attribute & shown)
          << "row " << row << ", column " << column;
    }
  }
  EXPECT_EQ(CellAt(sysop, 24, 1), (dosio::Cell{'1', 0x4e}));
  EXPECT_EQ(AttributeOf(sysop, 24, "(38400E) JOHN DOE"), 0x70);
  EXPECT_EQ(ColumnOf(sysop, 24, "(38400E) JOHN DOE"), 3);
  EXPECT_EQ(ColumnOf(sysop, 24, "Zembrol1.0"), 34);
  EXPECT_EQ(ColumnOf(sysop, 25, "G (12-20-93)"), 1);
  EXPECT_EQ(ColumnOf(sysop, 25, "HOME=Help"), 60);
  EXPECT_EQ(AttributeOf(sysop, 25, "HOME=Help"), 0x70);
}

// After Home the sysop's two rows hold the help page: the arrows as the
// PC's glyphs, and the printer, page and alarm flags in their brackets.
TEST_F(DoorScreens, SysopsHomeShowsTheHelpPage) {
  const ScreenCells& status = Screen("sysop-status");
  const ScreenCells& help = Screen("sysop-help");
  for (int row = 1; row <= dosio::kWindowRows; ++row)
    EXPECT_EQ(RowText(help, row), RowText(status, row)) << "row " << row;
  EXPECT_EQ(CellAt(help, 24, 1), (dosio::Cell{'1', 0x4e}));
  EXPECT_EQ(CellAt(help, 24, 4), (dosio::Cell{0x18, 0x70}));  // ↑
  EXPECT_NE(ColumnOf(help, 24, "= Add Time"), 0);
  EXPECT_EQ(ColumnOf(help, 25, "  F3=Print["), 1);
  EXPECT_EQ(ColumnOf(help, 25, "F10=Chat"), 72);
  for (int column : {12, 24, 47}) {
    std::uint8_t flag = CellAt(help, 25, column).character;
    EXPECT_TRUE(flag == 'Y' || flag == 'N') << "column " << column;
  }
}

}  // namespace
