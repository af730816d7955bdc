// The window's CPU scaling against the two steps it stands for, done the
// slow way: the picture widened into a real buffer, then sampled with a
// two-tap linear filter at each window pixel's centre, in doubles.
#include "frontend/window/picture_scaler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "frontend/display_geometry.h"

namespace {

using frontend::PictureScaler;

uint32_t Channel(uint32_t pixel, int shift) {
  return (pixel >> shift) & 0xFF;
}

// The widened picture sampled at output (x, y), one channel.
double Reference(const std::vector<uint32_t>& wide, int wideWidth, int wideHeight, int boxWidth,
                 int boxHeight, bool smooth, int x, int y, int shift) {
  auto at = [&](int u, int v) { return Channel(wide[v * wideWidth + u], shift); };
  double u = (x + 0.5) * wideWidth / boxWidth;
  double v = (y + 0.5) * wideHeight / boxHeight;
  if (!smooth) return at(static_cast<int>(u), static_cast<int>(v));
  u = std::max(0.0, u - 0.5);
  v = std::max(0.0, v - 0.5);
  int u0 = static_cast<int>(u), v0 = static_cast<int>(v);
  int u1 = std::min(u0 + 1, wideWidth - 1), v1 = std::min(v0 + 1, wideHeight - 1);
  double fu = u - u0, fv = v - v0;
  return (at(u0, v0) * (1 - fu) + at(u1, v0) * fu) * (1 - fv) +
         (at(u0, v1) * (1 - fu) + at(u1, v1) * fu) * fv;
}

TEST(PictureScaler, MatchesWideningThenLinearScaling) {
  struct Case {
    int width, height, areaWidth, areaHeight;
    int tolerance;  // in levels of a channel: one rounding, two when blended both ways
  };
  const Case cases[] = {
      {720, 400, 1407, 1055, 1},   // text in the default window: 2x2 then narrowed
      {640, 480, 1407, 1055, 0},   // whole factors both ways: sharp
      {320, 200, 1407, 1055, 1},   // 5 lines a line
      {1280, 1024, 1000, 700, 2},  // smaller than the mode: shrunk both ways
      {720, 400, 3000, 800, 1},    // pillarbox
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> source(static_cast<std::size_t>(c.width) * c.height);
    for (std::size_t i = 0; i < source.size(); ++i)
      source[i] = static_cast<uint32_t>((i * 2654435761u) & 0xFFFFFF);
    frontend::Placement place =
        frontend::PlacePicture(c.width, c.height, c.areaWidth, c.areaHeight);
    const int across = frontend::WideningFactor(c.width, place.box.width);
    const int down = std::max(1, place.lineFactor);
    const bool whole = place.lineFactor > 0 && place.box.width == c.width * across;
    PictureScaler scaler;
    scaler.Configure(c.width, c.height, across, down, place.box.width, place.box.height, !whole);
    const int pitch = place.box.width + 3;
    std::vector<uint32_t> out(static_cast<std::size_t>(pitch) * place.box.height, 0xDEADBEEF);
    scaler.Scale(source.data(), out.data(), pitch);

    const int wideWidth = c.width * across, wideHeight = c.height * down;
    std::vector<uint32_t> wide(static_cast<std::size_t>(wideWidth) * wideHeight);
    for (int y = 0; y < wideHeight; ++y)
      for (int x = 0; x < wideWidth; ++x)
        wide[y * wideWidth + x] = source[(y / down) * c.width + x / across];
    int worst = 0;
    for (int y = 0; y < place.box.height; y += 3) {
      for (int x = 0; x < place.box.width; ++x) {
        for (int shift : {0, 8, 16}) {
          double want = Reference(wide, wideWidth, wideHeight, place.box.width, place.box.height,
                                  !whole, x, y, shift);
          int got = static_cast<int>(Channel(out[y * pitch + x], shift));
          worst = std::max(worst, static_cast<int>(std::ceil(std::abs(got - want) - 1e-9)));
        }
      }
      EXPECT_EQ(out[y * pitch + place.box.width], 0xDEADBEEFu) << "past the box's line";
    }
    EXPECT_LE(worst, c.tolerance) << c.width << "x" << c.height << " in " << c.areaWidth << "x"
                                  << c.areaHeight;
  }
}

}  // namespace
