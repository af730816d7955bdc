// PutText's inline codes and the text-mode controls, on the emulated adapter.
#include "textscreen/text_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc.h"
#include "support/machine_test.h"

namespace {

using namespace zirconia;

struct Cell {
  uint8_t character;
  uint8_t attribute;
  friend bool operator==(Cell, Cell) = default;
};

Cell CellAt(int column, int row) {
  const uint8_t* text = platform::TextMemory() + (row - 1) * 160 + (column - 1) * 2;
  return Cell{text[0], text[1]};
}

class TextOutput : public zctest::MachineTest {
 protected:
  TextOutput() {
    // A background the writes can be told apart from.
    for (int i = 0; i < 80 * 50; ++i) {
      platform::TextMemory()[i * 2] = 0xB0;
      platform::TextMemory()[i * 2 + 1] = 0x71;
    }
  }
};

struct PutCase {
  const char* name;
  std::string text;
  uint16_t column, row;
  std::vector<std::pair<int, Cell>> expected;  // column offset from the start -> cell
};

constexpr Cell kBackground{0xB0, 0x71};

TEST_F(TextOutput, PutTextCodes) {
  const std::vector<PutCase> cases = {
      {"empty", "", 10, 3, {{0, kBackground}}},
      {"plain", "Ab", 10, 3, {{0, {'A', 0x1E}}, {1, {'b', 0x1E}}, {2, kBackground}}},
      {"attribute change",
       "a\x13\x4F"
       "b",
       10,
       3,
       {{0, {'a', 0x1E}}, {1, {'b', 0x4F}}, {2, kBackground}}},
      {"lone 0x13 at the end",
       "xy\x13",
       10,
       3,
       {{0, {'x', 0x1E}}, {1, {'y', 0x1E}}, {2, kBackground}}},
      {"0x13 0x13 sets cyan on blue",
       "\x13\x13"
       "c",
       10,
       3,
       {{0, {'c', 0x13}}, {1, kBackground}}},
      {"skip keeps the cell",
       "p\x14q",
       10,
       3,
       {{0, {'p', 0x1E}}, {1, kBackground}, {2, {'q', 0x1E}}}},
      {"control bytes are characters",
       std::string("\x00\x0D\x1B", 3),
       10,
       3,
       {{0, {0x00, 0x1E}}, {1, {0x0D, 0x1E}}, {2, {0x1B, 0x1E}}}},
      {"wraps to the next row",
       "WXYZ",
       79,
       3,
       {{0, {'W', 0x1E}}, {1, {'X', 0x1E}}, {2, {'Y', 0x1E}}, {3, {'Z', 0x1E}}, {4, kBackground}}},
  };
  for (const PutCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 160 * 5; ++i) platform::TextMemory()[160 * 2 + i] = (i % 2) ? 0x71 : 0xB0;
    PutText(c.text, c.column, c.row, 0x1E);
    for (auto [delta, cell] : c.expected) {
      int linear = (c.column - 1) + delta;
      EXPECT_EQ(CellAt(linear % 80 + 1, c.row + linear / 80), cell) << "cell +" << delta;
    }
  }
}

TEST_F(TextOutput, PutDataDrawsEveryByteAsItsGlyph) {
  // The codes PutText acts on are plain characters here.
  PutData(std::string("a\x13\x14\x13", 4) + std::string(1, '\0'), 79, 3, 0x1E);
  EXPECT_EQ(CellAt(79, 3), (Cell{'a', 0x1E}));
  EXPECT_EQ(CellAt(80, 3), (Cell{0x13, 0x1E}));
  EXPECT_EQ(CellAt(1, 4), (Cell{0x14, 0x1E}));  // on into the next row
  EXPECT_EQ(CellAt(2, 4), (Cell{0x13, 0x1E}));
  EXPECT_EQ(CellAt(3, 4), (Cell{0x00, 0x1E}));
  EXPECT_EQ(CellAt(4, 4), (Cell{0xB0, 0x71}));
  PutData("", 1, 1, 0x07);
  EXPECT_EQ(CellAt(1, 1), (Cell{0xB0, 0x71}));
}

TEST_F(TextOutput, PutTextPastTheWindowLeavesMemoryAlone) {
  // Row 206 starts beyond the 32 KB text window; nothing may be disturbed.
  std::vector<uint8_t> before(platform::TextMemory(), platform::TextMemory() + 0x8000);
  PutText(std::string(200, 'Q'), 1, 206, 0x07);
  EXPECT_EQ(std::vector<uint8_t>(platform::TextMemory(), platform::TextMemory() + 0x8000), before);
  // A text running off the end: the cells up to 0x7FFE are written.
  PutText("ABCDEFGH", 61, 205, 0x4E);  // column 64 of row 205 is offset 0x7FFE
  EXPECT_EQ(platform::TextMemory()[0x7FF8], 'A');
  EXPECT_EQ(platform::TextMemory()[0x7FFE], 'D');
  EXPECT_EQ(platform::TextMemory()[0x7FFF], 0x4E);
}

TEST_F(TextOutput, TextRowsFollowsTheChoice) {
  EXPECT_EQ(TextRows(), 25);
  EXPECT_EQ(CharHeight(), 16);
  SetTextRows(1);
  EXPECT_EQ(TextRows(), 50);
  EXPECT_EQ(CharHeight(), 8);
  EXPECT_EQ(platform::CurrentTextMode(), 0x103);
  SetTextRows(2);  // not a choice: nothing changes
  EXPECT_EQ(TextRows(), 50);
  EXPECT_EQ(CharHeight(), 8);
  EXPECT_EQ(platform::CurrentTextMode(), 0x103);
  SetTextRows(0);
  EXPECT_EQ(TextRows(), 25);
  EXPECT_EQ(CharHeight(), 16);
  EXPECT_EQ(platform::CurrentTextMode(), 3);
}

uint8_t CrtcRegister(uint8_t index) {
  platform::PortOut(0x3D4, index);
  return platform::PortIn(0x3D5);
}

TEST_F(TextOutput, CrtcOffsetIsHalfTheCells) {
  SetCrtcOffset(80);
  EXPECT_EQ(CrtcRegister(0x13), 40);
  SetCrtcOffset(161);
  EXPECT_EQ(CrtcRegister(0x13), 80);
}

TEST_F(TextOutput, CursorShapesReachTheBios) {
  // The BIOS keeps the last shape word at 0040:0060.
  const std::pair<uint8_t, uint16_t> shapes[] = {
      {3, 0x2000}, {0, 0x0607}, {1, 0x0007}, {2, 0x0407}, {9, 0x0607}};
  for (auto [kind, word] : shapes) {
    SetCursorShape(kind);
    EXPECT_EQ(platform::MemRead16(platform::FarPtr{0x60, 0x40}), word) << int{kind};
  }
  SetCursorShape(3);
  EXPECT_EQ(CrtcRegister(0x0A) & 0x20, 0x20);  // cursor off in the adapter
}

}  // namespace
