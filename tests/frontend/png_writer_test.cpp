// PNG writer round trip through libpng's reader, with a width that is not a
// multiple of four and distinct channel values, and the failure path.
#include "frontend/png_writer.h"

#include <gtest/gtest.h>

#include "support/png_read.h"
#include "support/process_spawner.h"

namespace {

TEST(PngWriter, RoundTripsEveryPixel) {
  zctest::TempDir dir;
  frontend::RgbPicture picture;
  picture.width = 7;
  picture.height = 3;
  for (int i = 0; i < picture.width * picture.height; ++i) {
    picture.rgb.push_back(static_cast<uint8_t>(i * 11));
    picture.rgb.push_back(static_cast<uint8_t>(255 - i));
    picture.rgb.push_back(static_cast<uint8_t>(i * 3 + 1));
  }
  std::string path = (dir / "round.png").string();
  std::string error;
  ASSERT_TRUE(frontend::WritePng(path, picture, error)) << error;
  zctest::RgbImage back = zctest::ReadPng(path);
  EXPECT_EQ(back.width, 7);
  EXPECT_EQ(back.height, 3);
  EXPECT_EQ(back.rgb, picture.rgb);
}

TEST(PngWriter, ReportsAPathItCannotWrite) {
  zctest::TempDir dir;
  frontend::RgbPicture picture{1, 1, {1, 2, 3}};
  std::string error;
  EXPECT_FALSE(frontend::WritePng((dir / "missing" / "x.png").string(), picture, error));
  EXPECT_FALSE(error.empty());
  frontend::RgbPicture torn{2, 2, {1, 2, 3}};
  EXPECT_FALSE(frontend::WritePng((dir / "torn.png").string(), torn, error));
}

}  // namespace
