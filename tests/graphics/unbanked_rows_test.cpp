// Rows of the modes up to 0x13 and of the 16-colour VBE modes: the linear
// copy, the planar and single-plane paths and the BIOS pixel path. Pixels
// are checked through the video BIOS's own pixel read, not through the
// device under test.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "graphics_fixture.h"

namespace {

using zirconia::FindMode;
using zirconia::GraphicsDevice;

class LinearRowTest : public zctest::GraphicsTest {
 protected:
  LinearRowTest() { device_.Init(FindMode(0x13), true); }
  std::vector<uint8_t> Screen() {
    std::vector<uint8_t> bytes(0x10000);
    platform::MemCopyOut(bytes.data(), Window(0), bytes.size());
    return bytes;
  }
  GraphicsDevice device_;
};

TEST_F(LinearRowTest, WideRowCentredShowsItsMiddle) {
  std::vector<uint8_t> row(640);
  for (int i = 0; i < 640; ++i) row[i] = static_cast<uint8_t>(i * 3 + 1);
  device_.PutRow(0, -160, 640, row.data());
  std::vector<uint8_t> screen = Screen();
  for (int x = 0; x < 320; ++x) ASSERT_EQ(screen[x], row[160 + x]) << "x " << x;
  EXPECT_EQ(screen[320], 0);  // row 1 untouched

  std::vector<uint8_t> back(640, 0xEE);
  device_.GetRow(0, -160, 640, back.data());
  for (int i = 0; i < 640; ++i) {
    uint8_t expected = i >= 160 && i < 480 ? row[i] : 0xEE;
    ASSERT_EQ(back[i], expected) << "buffer byte " << i;
  }
}

TEST_F(LinearRowTest, LastRowLandsAtItsOffset) {
  std::vector<uint8_t> row = {10, 20, 30};
  device_.PutRow(199, 317, 3, row.data());
  std::vector<uint8_t> screen = Screen();
  EXPECT_EQ(screen[199 * 320 + 316], 0);
  EXPECT_EQ(screen[199 * 320 + 317], 10);
  EXPECT_EQ(screen[199 * 320 + 319], 30);
  EXPECT_EQ(screen[200 * 320], 0);
}

TEST_F(LinearRowTest, RowsOutsideTheScreenWriteNothing) {
  struct Request {
    int16_t y, x;
  };
  std::vector<uint8_t> row(320, 0x42);
  for (Request r : {Request{-1, 0}, Request{200, 0}, Request{0, 320}, Request{5, -320}}) {
    device_.PutRow(r.y, r.x, 320, row.data());
    std::vector<uint8_t> screen = Screen();
    EXPECT_TRUE(std::all_of(screen.begin(), screen.end(), [](uint8_t b) { return b == 0; }))
        << "y " << r.y << " x " << r.x;
  }
}

// The four-plane modes: write mode 2 with the latches keeps the neighbours
// of every pixel in the same byte.
class PlanarRowTest : public zctest::GraphicsTest,
                      public ::testing::WithParamInterface<uint16_t> {};

TEST_P(PlanarRowTest, RowKeepsItsNeighbours) {
  GraphicsDevice device;
  device.Init(FindMode(GetParam()), true);
  const int y = device.Height - 1;
  for (int x = 0; x < 32; ++x) SetBiosPixel(x, y, 9);

  std::vector<uint8_t> colours(16);
  for (int i = 0; i < 16; ++i) colours[i] = static_cast<uint8_t>((i * 7 + 2) % 16);
  device.PutRow(static_cast<int16_t>(y), 5, 16, colours.data());
  for (int i = 0; i < 16; ++i) ASSERT_EQ(BiosPixel(5 + i, y), colours[i]) << "pixel " << i;
  EXPECT_EQ(BiosPixel(4, y), 9);
  EXPECT_EQ(BiosPixel(21, y), 9);
  EXPECT_EQ(BiosPixel(5, y - 1), 0);

  std::vector<uint8_t> back(20, 0xEE);
  device.GetRow(static_cast<int16_t>(y), 3, 20, back.data());
  std::vector<uint8_t> expected = {9, 9};
  expected.insert(expected.end(), colours.begin(), colours.end());
  expected.insert(expected.end(), {9, 9});
  EXPECT_EQ(back, expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, PlanarRowTest, ::testing::Values(0x0D, 0x0E, 0x10, 0x12));

class SinglePlaneRowTest : public zctest::GraphicsTest {};

TEST_F(SinglePlaneRowTest, OnlyAByteOfOneSetsThePixel) {
  GraphicsDevice device;
  device.Init(FindMode(0x11), true);
  for (int x = 0; x < 16; ++x) SetBiosPixel(x, 479, 1);
  std::vector<uint8_t> row = {1, 2, 0, 1, 0xFF, 1, 3, 1, 0x81};
  device.PutRow(479, 3, static_cast<int16_t>(row.size()), row.data());
  const std::vector<uint8_t> shown = {1, 0, 0, 1, 0, 1, 0, 1, 0};
  for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(BiosPixel(3 + int(i), 479), shown[i]);
  EXPECT_EQ(BiosPixel(2, 479), 1);
  EXPECT_EQ(BiosPixel(12, 479), 1);

  std::vector<uint8_t> back(row.size(), 0xEE);
  device.GetRow(479, 3, static_cast<int16_t>(back.size()), back.data());
  EXPECT_EQ(back, shown);
}

// The modes whose pixels go through INT 10h 0Ch/0Dh.
struct BiosCase {
  uint16_t mode;
  std::vector<uint8_t> written;
  std::vector<uint8_t> stored;  // what the BIOS keeps
};
void PrintTo(const BiosCase& c, std::ostream* os) {
  *os << "mode " << c.mode;
}

class BiosRowTest : public zctest::GraphicsTest, public ::testing::WithParamInterface<BiosCase> {};

TEST_P(BiosRowTest, PixelsGoThroughTheBios) {
  const BiosCase& c = GetParam();
  GraphicsDevice device;
  device.Init(FindMode(c.mode), true);
  const auto count = static_cast<int16_t>(c.written.size());
  const int y = device.Height - 1;
  TakeCalls();
  device.PutRow(static_cast<int16_t>(y), 10, count, c.written.data());
  EXPECT_EQ(TakeCalls().size(), c.written.size());  // one INT 10h per pixel
  for (int i = 0; i < count; ++i) EXPECT_EQ(BiosPixel(10 + i, y), c.stored[i]) << "pixel " << i;

  std::vector<uint8_t> back(c.written.size(), 0xEE);
  device.GetRow(static_cast<int16_t>(y), 10, count, back.data());
  EXPECT_EQ(back, c.written);
}

INSTANTIATE_TEST_SUITE_P(Modes, BiosRowTest,
                         ::testing::Values(
                             // Colour bit 1 goes to plane 2 and comes back as bit 1.
                             BiosCase{0x0F, {0, 1, 2, 3}, {0, 1, 4, 5}},
                             BiosCase{0x04, {3, 0, 2, 1}, {3, 0, 2, 1}},
                             BiosCase{0x06, {1, 0, 1, 1}, {1, 0, 1, 1}}),
                         [](const auto& info) {
                           return "mode_" + std::to_string(info.param.mode);
                         });

using SixteenColourSuperVgaTest = zctest::GraphicsTest;

TEST_F(SixteenColourSuperVgaTest, RowStartingLeftOfTheScreenSkipsItsHead) {
  GraphicsDevice device;
  device.Init(FindMode(0x29), true);
  std::vector<uint8_t> row(24);
  for (int i = 0; i < 24; ++i) row[i] = i < 8 ? 0x0F : static_cast<uint8_t>(i % 14 + 1);
  TakeCalls();
  device.PutRow(599, -8, 24, row.data());
  std::vector<platform::Registers> calls = TakeCalls();
  ASSERT_EQ(calls.size(), 16u);
  EXPECT_EQ(calls.front().ah(), 0x0C);
  EXPECT_EQ(calls.front().cx, 0);
  EXPECT_EQ(calls.front().dx, 599);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(BiosPixel(x, 599), row[8 + x]) << "x " << x;
  EXPECT_EQ(BiosPixel(16, 599), 0);

  std::vector<uint8_t> back(24, 0xEE);
  device.GetRow(599, -8, 24, back.data());
  for (int i = 0; i < 24; ++i) EXPECT_EQ(back[i], i < 8 ? 0xEE : row[i]) << "byte " << i;
}

}  // namespace
