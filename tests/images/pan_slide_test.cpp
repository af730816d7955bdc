// The slideshow's path over a picture larger than the screen: every pixel
// column and row is on the screen at some frame, nothing outside the
// picture ever is, and the path ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "images/picture_pan.h"

namespace zirconia {
namespace {

TEST(PanSlidePath, ShowsThePictureWholeThenEnds) {
  struct Case {
    const char* what;
    int32_t width, height;  // the picture; the screen is 640x400
    int32_t pixels;         // a frame
  };
  const Case cases[] = {
      {"taller only", 640, 1000, 2},
      {"wider only", 2000, 400, 4},
      {"both, not a whole number of screens", 1500, 700, 8},
      {"one pixel over", 641, 401, 1},
  };
  constexpr int32_t kScreenWidth = 640, kScreenHeight = 400;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t maxX = c.width - kScreenWidth, maxY = c.height - kScreenHeight;
    std::vector<PanState> visited;
    PanState state;
    int32_t pass = 0;
    visited.push_back(state);
    int frames = 0;
    for (bool done = false; !done && frames < 100000; ++frames) {
      const PanState was = state;
      done = PanSlideStep(state, pass, maxX, maxY, kScreenWidth, c.pixels);
      ASSERT_GE(state.x, 0);
      ASSERT_LE(state.x, maxX);
      ASSERT_GE(state.y, 0);
      ASSERT_LE(state.y, maxY);
      // A steady speed, one way at a time.
      EXPECT_LE(std::abs(state.x - was.x) + std::abs(state.y - was.y), c.pixels);
      visited.push_back(state);
    }
    ASSERT_LT(frames, 100000) << "the path never ends";
    // Pixels every 7 across and down, and the edges: each was on the
    // screen at some frame.
    auto onScreen = [&](int32_t x, int32_t y) {
      for (const PanState& at : visited)
        if (x >= at.x && x < at.x + kScreenWidth && y >= at.y && y < at.y + kScreenHeight)
          return true;
      return false;
    };
    for (int32_t y = 0; y < c.height;
         y = y + 7 < c.height || y == c.height - 1 ? y + 7 : c.height - 1)
      for (int32_t x = 0; x < c.width;
           x = x + 7 < c.width || x == c.width - 1 ? x + 7 : c.width - 1)
        ASSERT_TRUE(onScreen(x, y)) << x << "," << y;
  }
}

}  // namespace
}  // namespace zirconia
