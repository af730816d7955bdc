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

TEST(AreaThumbnail, WholeBlocksAreAveraged) {
  const auto out = Shrink(Grey({{0, 200, 100, 100}, {100, 100, 100, 100}}), 4, 2);
  ASSERT_EQ(out.size(), 1U);
  EXPECT_EQ(out[0][0], 100);  // (0 + 200 + 100 + 100) / 4
  EXPECT_EQ(out[0][3], 100);
}

TEST(AreaThumbnail, PartlyCoveredPixelsCountByTheirShare) {
  // Three pixels into two: the middle one is shared half and half.
  const auto out = Shrink(Grey({{0, 90, 180}, {0, 90, 180}, {0, 90, 180}}), 3, 2);
  ASSERT_EQ(out.size(), 2U);
  EXPECT_EQ(out[0][0], 30);   // (0 * 1 + 90 * 0.5) / 1.5
  EXPECT_EQ(out[0][3], 150);  // (90 * 0.5 + 180 * 1) / 1.5
}

TEST(AreaThumbnail, HeightKeepsTheAspect) {
  EXPECT_EQ(frontend::AreaThumbnail::HeightFor(720, 400, 100), 56);
  EXPECT_EQ(frontend::AreaThumbnail::HeightFor(720, 1600016, 200), 444449);
  EXPECT_EQ(frontend::AreaThumbnail::HeightFor(720, 1, 100), 1);  // never none
}

}  // namespace
