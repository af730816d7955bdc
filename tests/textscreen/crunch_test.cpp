// UncrunchScreen's byte codes, on the emulated text buffer.
#include "textscreen/crunch.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/pc.h"
#include "support/machine_test.h"

namespace {

using namespace zirconia;

class Uncrunch : public zctest::MachineTest {
 protected:
  Uncrunch() {
    for (int i = 0; i < 0x4000; ++i) {
      platform::TextMemory()[i * 2] = '~';
      platform::TextMemory()[i * 2 + 1] = 0x5D;
    }
  }
  static uint8_t Char(int column, int row) {
    return platform::TextMemory()[(row - 1) * 160 + (column - 1) * 2];
  }
  static uint8_t Attr(int column, int row) {
    return platform::TextMemory()[(row - 1) * 160 + (column - 1) * 2 + 1];
  }
  static void Run(const std::vector<uint8_t>& bytes, uint16_t destination = 0) {
    UncrunchScreen(bytes.data(), destination, static_cast<uint16_t>(bytes.size()));
  }
};

TEST_F(Uncrunch, ColourCodesBuildTheAttribute) {
  Run({2, 16, 'a', 20, 'b', 9, 'c', 27, 'd', 17, 'e', 27, 'f', 28, 31, 'g'});
  const std::pair<uint8_t, uint8_t> expected[] = {
      {'a', 0x02}, {'b', 0x42}, {'c', 0x49}, {'d', 0xC9}, {'e', 0x99}, {'f', 0x19}, {'g', 0x19}};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(Char(i + 1, 1), expected[i].first) << i;
    EXPECT_EQ(Attr(i + 1, 1), expected[i].second) << i;
  }
  EXPECT_EQ(Char(8, 1), '~');
}

TEST_F(Uncrunch, RunsAndRows) {
  // Start at row 2, column 3: next-row codes return to column 3.
  Run({0x1E & 0x0F, 17, 26, 0, 0xDB, 25, 2, 'x', 24, 26, 3, 0x05, 24, 24, 'z'}, 160 + 4);
  EXPECT_EQ(Char(3, 2), 0xDB);
  for (int c = 4; c <= 6; ++c) EXPECT_EQ(Char(c, 2), ' ');
  EXPECT_EQ(Char(7, 2), 'x');
  EXPECT_EQ(Attr(7, 2), 0x1E);
  EXPECT_EQ(Char(8, 2), '~');
  for (int c = 3; c <= 6; ++c) EXPECT_EQ(Char(c, 3), 0x05) << c;  // a run of a code byte
  EXPECT_EQ(Char(7, 3), '~');
  EXPECT_EQ(Char(3, 4), '~');  // an empty row
  EXPECT_EQ(Char(3, 5), 'z');
  EXPECT_EQ(Char(2, 5), '~');
}

TEST_F(Uncrunch, LongSpaceRunCrossesRows) {
  Run({7, 25, 255, '!'});
  for (int i = 0; i < 256; ++i) EXPECT_EQ(Char(i % 80 + 1, i / 80 + 1), ' ') << i;
  EXPECT_EQ(Char(256 % 80 + 1, 4), '!');
  EXPECT_EQ(Attr(256 % 80 + 1, 4), 0x07);
}

TEST_F(Uncrunch, LengthBoundsTheDecoding) {
  const std::vector<uint8_t> bytes = {7, 'a', 26, 4, 'b', 'c'};
  UncrunchScreen(bytes.data(), 0, 0);
  EXPECT_EQ(Char(1, 1), '~');
  UncrunchScreen(bytes.data(), 0, 4);  // the run's character lies beyond the length
  EXPECT_EQ(Char(1, 1), 'a');
  EXPECT_EQ(Char(2, 1), '~');
  Run({7, 'q', 25});  // a space run without its count
  EXPECT_EQ(Char(1, 1), 'q');
  EXPECT_EQ(Char(2, 1), '~');
}

TEST_F(Uncrunch, WritesStopAtTheEndOfTheWindow) {
  std::vector<uint8_t> bytes = {7, 24};
  // Start on the last row of the window and run far past it.
  for (int i = 0; i < 8; ++i) bytes.insert(bytes.end(), {25, 255});
  Run(bytes, 0x8000 - 320);
  EXPECT_EQ(platform::TextMemory()[0x8000 - 2], ' ');
  EXPECT_EQ(platform::TextMemory()[0x8000 - 162], '~');
}

}  // namespace
