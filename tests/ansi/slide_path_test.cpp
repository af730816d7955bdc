// The slideshow's path over a page: every page is shown to its bottom row
// and, when wider than the screen, to its last column, then it is done.
#include <gtest/gtest.h>

#include <algorithm>

#include "ansi/view_pilot.h"

namespace zirconia {
namespace {

TEST(SlidePath, ShowsEveryRowAndColumnThenEnds) {
  struct Case {
    const char* what;
    ScrollGeometry geometry;
    int32_t scanLines;
  };
  const Case cases[] = {
      {"short page", {.lines = 20}, 2},
      {"tall page", {.lines = 300}, 8},
      {"two screens across", {.lines = 60, .pageWidth = 160, .textRows = 24}, 4},
      {"three and a half across",
       {.lines = 40, .pageWidth = 280, .textRows = 24, .charWidth = 9},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t maxX = MaxScrollX(c.geometry);
    const int32_t maxY = MaxScrollY(c.geometry);
    ScrollState state;
    int32_t pass = 0;
    bool sawBottom = false;
    bool sawLastColumn = false;
    int frames = 0;
    for (bool done = false; !done && frames < 100000; ++frames) {
      done = SlideStep(state, pass, c.geometry, c.scanLines);
      ASSERT_GE(state.scrollY, 0);
      ASSERT_LE(state.scrollY, maxY);
      ASSERT_GE(state.scrollX, 0);
      ASSERT_LE(state.scrollX, maxX);
      sawBottom = sawBottom || state.scrollY == maxY;
      sawLastColumn = sawLastColumn || state.scrollX == maxX;
    }
    EXPECT_LT(frames, 100000) << "the path ends";
    EXPECT_TRUE(sawBottom || maxY == 0);
    EXPECT_TRUE(sawLastColumn || maxX == 0);
    EXPECT_EQ(state.scrollX, maxX);
    // The way down and across takes no more frames than the page's scan
    // lines and pixels ask at this speed, plus one a turn.
    const int32_t screensAcross = maxX / (80 * c.geometry.charWidth) + 1;
    const int32_t ways = (maxY + c.scanLines - 1) / c.scanLines * (screensAcross + 1) +
                         (maxX + 2 * c.scanLines - 1) / (2 * c.scanLines) + screensAcross + 1;
    EXPECT_LE(frames, ways);
  }
}

}  // namespace
}  // namespace zirconia
