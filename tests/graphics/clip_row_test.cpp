// Clipping a row request to the viewport: what stays visible, where it lands
// on the screen and how many leading buffer bytes are skipped.
#include <gtest/gtest.h>

#include "graphics/graphics_device.h"

namespace {

struct ClipCase {
  const char* name;
  int16_t viewX1, viewY1, viewX2, viewY2;
  int16_t y, x, count;
  bool visible;
  int16_t screenY, screenX, visibleCount, skip;  // checked when visible
};
void PrintTo(const ClipCase& c, std::ostream* os) {
  *os << c.name;
}

const ClipCase kClipCases[] = {
    // A 640-pixel row centred on the 320-pixel screen.
    {"wide_row_centred", 0, 0, 319, 199, 0, -160, 640, true, 0, 0, 320, 160},
    {"inside", 0, 0, 319, 199, 7, 13, 50, true, 7, 13, 50, 0},
    {"ends_on_last_column", 0, 0, 319, 199, 199, 300, 20, true, 199, 300, 20, 0},
    {"cut_at_right", 0, 0, 319, 199, 5, 310, 20, true, 5, 310, 10, 0},
    {"row_above", 0, 0, 319, 199, -1, 0, 320, false, 0, 0, 0, 0},
    {"row_below", 0, 0, 319, 199, 200, 0, 320, false, 0, 0, 0, 0},
    {"right_of_screen", 0, 0, 319, 199, 0, 320, 10, false, 0, 0, 0, 0},
    {"left_of_screen", 0, 0, 319, 199, 0, -10, 10, false, 0, 0, 0, 0},
    {"empty", 0, 0, 319, 199, 0, 0, 0, false, 0, 0, 0, 0},
    {"negative_count", 0, 0, 319, 199, 0, 0, -5, false, 0, 0, 0, 0},
    // X + Count beyond 16 bits must still be cut at the right edge.
    {"count_sum_past_16_bits", 0, 0, 319, 199, 3, 300, 32767, true, 3, 300, 20, 0},
    {"far_left_start", 0, 0, 319, 199, 0, -32768, 32767, false, 0, 0, 0, 0},
    // Requests are relative to a viewport that is not at the origin.
    {"offset_viewport", 10, 20, 109, 69, 0, -5, 30, true, 20, 10, 25, 5},
    {"offset_viewport_last_row", 10, 20, 109, 69, 49, 90, 30, true, 69, 100, 10, 0},
    {"offset_viewport_past_last_row", 10, 20, 109, 69, 50, 0, 30, false, 0, 0, 0, 0},
    {"one_pixel_viewport", 5, 5, 5, 5, 0, -3, 7, true, 5, 5, 1, 3},
};

class ClipRowTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipRowTest, ClipsToTheViewport) {
  const ClipCase& c = GetParam();
  zirconia::GraphicsDevice device;
  device.ViewX1 = c.viewX1;
  device.ViewY1 = c.viewY1;
  device.ViewX2 = c.viewX2;
  device.ViewY2 = c.viewY2;
  int16_t y = c.y, x = c.x, count = c.count, skip = -1;
  ASSERT_EQ(device.ClipRow(y, x, count, skip), c.visible);
  if (!c.visible) return;
  EXPECT_EQ(y, c.screenY);
  EXPECT_EQ(x, c.screenX);
  EXPECT_EQ(count, c.visibleCount);
  EXPECT_EQ(skip, c.skip);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClipRowTest, ::testing::ValuesIn(kClipCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
