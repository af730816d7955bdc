// The thumbnail's area filter: each output pixel the mean of what it covers.
#include "frontend/area_thumbnail.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::vector<uint8_t>> Shrink(const std::vector<std::vector<uint8_t>>& rows, int width,
                                         int outWidth) {
  std::vector<std::vector<uint8_t>> out;
  frontend::AreaThumbnail thumbnail(width, static_cast<int>(rows.size()), outWidth,
                                    [&](const uint8_t* rgb) {
                                      out.emplace_back(rgb, rgb + outWidth * 3);
                                      return true;
                                    });
  for (const auto& row : rows) EXPECT_TRUE(thumbnail.AddRow(row.data()));
  EXPECT_EQ(static_cast<int>(out.size()), thumbnail.height());
  return out;
}

// A grey level per pixel, as RGB rows.
std::vector<std::vector<uint8_t>> Grey(const std::vector<std::vector<int>>& levels) {
  std::vector<std::vector<uint8_t>> rows;
  for (const auto& line : levels) {
    std::vector<uint8_t> row;
    for (int level : line) row.insert(row.end(), 3, static_cast<uint8_t>(level));
    rows.push_back(row);
  }
  return rows;
}

// Each output pixel the mean of what it covers: whole blocks, and pixels
// shared between two outputs counting by their share.
TEST(AreaThumbnail, EachPixelIsTheMeanOfTheAreaItCovers) {
  struct Case {
    const char* name;
    std::vector<std::vector<int>> levels;
    int outWidth;
    std::vector<std::vector<int>> expected;  // the first channel of each output pixel
  };
  const Case cases[] = {
      // (0 + 200 + 100 + 100) / 4 and (100 * 4) / 4
      {"whole blocks", {{0, 200, 100, 100}, {100, 100, 100, 100}}, 2, {{100, 100}}},
      // Three pixels into two: the middle one is shared half and half:
      // (0 * 1 + 90 * 0.5) / 1.5 and (90 * 0.5 + 180 * 1) / 1.5.
      {"shared pixels", {{0, 90, 180}, {0, 90, 180}, {0, 90, 180}}, 2, {{30, 150}, {30, 150}}}};
  for (const Case& c : cases) {
    const int width = static_cast<int>(c.levels[0].size());
    const auto out = Shrink(Grey(c.levels), width, c.outWidth);
    ASSERT_EQ(out.size(), c.expected.size()) << c.name;
    for (std::size_t y = 0; y < out.size(); ++y)
      for (std::size_t x = 0; x < c.expected[y].size(); ++x)
        EXPECT_EQ(out[y][x * 3], c.expected[y][x]) << c.name << " at " << x << "," << y;
  }
}

TEST(AreaThumbnail, HeightKeepsTheAspect) {
  EXPECT_EQ(frontend::AreaThumbnail::HeightFor(720, 400, 100), 56);
  EXPECT_EQ(frontend::AreaThumbnail::HeightFor(720, 1600016, 200), 444449);
  EXPECT_EQ(frontend::AreaThumbnail::HeightFor(720, 1, 100), 1);  // never none
}

}  // namespace
