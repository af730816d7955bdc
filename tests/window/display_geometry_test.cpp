// Where the window puts each mode's picture, and how big the window opens.
#include "frontend/display_geometry.h"

#include <gtest/gtest.h>

#include <ostream>

namespace frontend {
void PrintTo(const Box& box, std::ostream* out) {
  *out << box.x << "," << box.y << " " << box.width << "x" << box.height;
}
}  // namespace frontend

namespace {

using frontend::Box;
using frontend::PlacePicture;

struct PlaceCase {
  int width, height;  // the mode
  int areaWidth, areaHeight;
  Box box;
  int lineFactor;
};

TEST(DisplayGeometry, EveryModeGetsWholeLinesAtItsAspect) {
  // 1407x1055: the inside of a window on a 1080-line desktop.
  const PlaceCase cases[] = {
      {720, 400, 1407, 1055, {170, 127, 1067, 800}, 2},  // text at 4:3
      {640, 400, 1407, 1055, {170, 127, 1067, 800}, 2},  // 8-dot text
      {320, 200, 1407, 1055, {37, 27, 1333, 1000}, 5},   // tall pixels
      {640, 480, 1407, 1055, {63, 47, 1280, 960}, 2},    // square pixels
      {800, 600, 1407, 1055, {303, 227, 800, 600}, 1},
      {1024, 768, 1407, 1055, {191, 143, 1024, 768}, 1},
      {1280, 1024, 1407, 1055, {63, 15, 1280, 1024}, 1},  // square pixels at 5:4
      // Wide and tall windows: pillarbox and letterbox, same lines.
      {720, 400, 3000, 800, {966, 0, 1067, 800}, 2},
      {720, 400, 1067, 3000, {0, 1100, 1067, 800}, 2},
      // Too narrow for a second line each: fewer lines, not a squeezed shape.
      {720, 400, 1000, 1055, {233, 327, 533, 400}, 1},
      // Smaller than the mode: shrunk at its aspect, no whole factor.
      {1280, 1024, 800, 600, {25, 0, 750, 600}, 0},
      {720, 400, 300, 300, {0, 37, 300, 225}, 0},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.width << "x" << c.height << " in " << c.areaWidth << "x" << c.areaHeight);
    frontend::Placement placement = PlacePicture(c.width, c.height, c.areaWidth, c.areaHeight);
    EXPECT_EQ(placement.box, c.box);
    EXPECT_EQ(placement.lineFactor, c.lineFactor);
  }
  EXPECT_EQ(PlacePicture(0, 0, 100, 100).box, Box{});
  EXPECT_EQ(PlacePicture(720, 400, 0, 0).box, Box{});
}

TEST(DisplayGeometry, WideningNeverLeavesThePictureNarrowerThanItsBox) {
  EXPECT_EQ(frontend::WideningFactor(720, 1067), 2);
  EXPECT_EQ(frontend::WideningFactor(640, 1280), 2);
  EXPECT_EQ(frontend::WideningFactor(320, 1333), 5);
  EXPECT_EQ(frontend::WideningFactor(1280, 750), 1);
}

TEST(DisplayGeometry, WindowOpensInsideTheUsableDesktopWithItsFrame) {
  // A 1920x1080 desktop with a 30-line panel at the top, and a frame of one
  // pixel each side, a 20-line title and a 5-line handle.
  const Box usable{0, 30, 1920, 1050};
  const frontend::Frame frame{1, 20, 1, 5};
  Box client = frontend::PlaceWindow(usable, frame, 0);
  EXPECT_EQ(client, (Box{276, 50, 1367, 1025}));
  EXPECT_GE(client.x - frame.left, usable.x);
  EXPECT_GE(client.y - frame.top, usable.y);
  EXPECT_LE(client.x + client.width + frame.right, usable.x + usable.width);
  EXPECT_LE(client.y + client.height + frame.bottom, usable.y + usable.height);
  // --scale 1: a 400-line text mode at one screen line per scan line.
  EXPECT_EQ(frontend::PlaceWindow(usable, frame, 1), (Box{693, 362, 533, 400}));
  // A desktop narrower than 4:3 limits the width.
  EXPECT_EQ(frontend::PlaceWindow(Box{0, 0, 800, 1280}, frontend::Frame{}, 0),
            (Box{0, 340, 800, 600}));
}

}  // namespace
