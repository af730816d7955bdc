// Reduction to 256 colours: a picture of few colours keeps them exactly,
// and a picture of many keeps its local averages through the dithering.
#include "images/colour_reduction.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace zctest {
namespace {

std::vector<uint8_t> Reduced(const std::vector<uint8_t>& rgb, uint32_t width, uint32_t height,
                             zirconia::DacPalette& palette) {
  zirconia::MedianCut cut;
  cut.Add(rgb.data(), width * height);
  uint16_t used = 0;
  palette = cut.Build(used);
  EXPECT_LE(used, 256);
  EXPECT_EQ(palette[0], (zirconia::DeviceColour{0, 0, 0}));
  zirconia::Dither dither(palette, used, width);
  std::vector<uint8_t> indexes(std::size_t{width} * height);
  for (uint32_t y = 0; y < height; ++y)
    dither.Row(rgb.data() + std::size_t{y} * width * 3, indexes.data() + std::size_t{y} * width);
  return indexes;
}

TEST(ColourReduction, FewColoursKeptExactly) {
  // 200 colours, no two alike in their top five bits of every channel.
  constexpr uint32_t kWidth = 50, kHeight = 40;
  std::vector<uint8_t> rgb;
  for (uint32_t i = 0; i < kWidth * kHeight; ++i) {
    const uint32_t colour = (i * 7 + i / kWidth) % 200;
    rgb.push_back(static_cast<uint8_t>((colour % 8) * 32 + 5));
    rgb.push_back(static_cast<uint8_t>((colour / 8 % 5) * 48 + 3));
    rgb.push_back(static_cast<uint8_t>((colour / 40) * 40 + 7));
  }
  zirconia::DacPalette palette;
  const std::vector<uint8_t> indexes = Reduced(rgb, kWidth, kHeight, palette);
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    const zirconia::DeviceColour got = palette[indexes[i]];
    ASSERT_EQ(got, (zirconia::DeviceColour{rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]})) << i;
  }
}

TEST(ColourReduction, ManyColoursKeepTheirLocalAverages) {
  // Smooth gradients in all three channels: 256x128 pixels of some 30000
  // colours.
  constexpr uint32_t kWidth = 256, kHeight = 128;
  std::vector<uint8_t> rgb;
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      rgb.push_back(static_cast<uint8_t>(x));
      rgb.push_back(static_cast<uint8_t>(y * 2));
      rgb.push_back(static_cast<uint8_t>((x + y) / 2));
    }
  }
  zirconia::DacPalette palette;
  const std::vector<uint8_t> indexes = Reduced(rgb, kWidth, kHeight, palette);
  // The means of 8x8 blocks near the picture's: on the whole within a
  // level, and at worst (at the gamut's corners, which the boxes' means
  // do not reach) within eight.
  int worst = 0;
  double total = 0;
  for (uint32_t by = 0; by < kHeight; by += 8) {
    for (uint32_t bx = 0; bx < kWidth; bx += 8) {
      for (int c = 0; c < 3; ++c) {
        int want = 0, got = 0;
        for (uint32_t y = by; y < by + 8; ++y) {
          for (uint32_t x = bx; x < bx + 8; ++x) {
            const std::size_t i = std::size_t{y} * kWidth + x;
            want += rgb[i * 3 + c];
            const zirconia::DeviceColour e = palette[indexes[i]];
            got += c == 0 ? e.red : c == 1 ? e.green : e.blue;
          }
        }
        worst = std::max(worst, std::abs(want - got) / 64);
        total += std::abs(want - got) / 64.0;
      }
    }
  }
  EXPECT_LE(worst, 8);
  EXPECT_LE(total / (kWidth / 8 * kHeight / 8 * 3), 1.0);
}

}  // namespace
}  // namespace zctest
