// Direct-colour VBE modes through the whole emulated PC and the headless
// front end: the built-in `direct` program writes a known picture through the
// linear frame buffer of each pixel layout, and every shot shows it pixel for
// pixel, without the DAC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/png_read.h"
#include "support/process_spawner.h"
#include "testprograms/test_programs.h"

namespace {

using zctest::TempDir;
using Pixel = zctest::RgbImage::Pixel;

// Field widths of red, green and blue.
struct Layout {
  const char* name;
  int width, height;
  int redBits, greenBits, blueBits;
};

// A level kept to its top `bits` and shown again as 8 bits, the kept bits
// repeated below themselves.
uint8_t Shown(uint8_t level, int bits) {
  const int kept = level >> (8 - bits);
  switch (bits) {
    case 5:
      return static_cast<uint8_t>(kept << 3 | kept >> 2);
    case 6:
      return static_cast<uint8_t>(kept << 2 | kept >> 4);
    default:
      return static_cast<uint8_t>(kept);
  }
}

TEST(DirectColour, EveryPixelLayoutShowsWhatTheFrameBufferHolds) {
  const std::vector<Layout> layouts = {{"110h", 640, 480, 5, 5, 5},
                                       {"111h", 640, 480, 5, 6, 5},
                                       {"112h", 640, 480, 8, 8, 8},
                                       {"120h", 640, 480, 8, 8, 8},
                                       {"11Bh", 1280, 1024, 8, 8, 8}};
  TempDir dir;
  std::string keys;
  for (std::size_t i = 0; i < layouts.size(); ++i) {
    keys += " idle shot:" + (dir / (std::to_string(i) + ".png")).string();
    if (i == 0) keys += " dump:" + (dir / "mode.txt").string();
    keys += " Space";
  }
  zctest::RunResult run =
      zctest::RunHeadless({"--program", "direct", "--keys", keys, "--dump-at-exit",
                           (dir / "end.txt").string(), dir.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(zctest::ReadLines(dir / "mode.txt").at(0), "graphics mode 110h 640x480, 15-bit colour");
  EXPECT_EQ(zctest::ReadLines(dir / "end.txt").size(), 25u);  // back in text mode

  for (std::size_t i = 0; i < layouts.size(); ++i) {
    const Layout& layout = layouts[i];
    zctest::RgbImage shot = zctest::ReadPng(dir / (std::to_string(i) + ".png"));
    ASSERT_EQ(shot.width, layout.width) << layout.name;
    ASSERT_EQ(shot.height, layout.height) << layout.name;
    int wrong = 0;
    for (int y = 0; y < shot.height && wrong < 5; ++y) {
      for (int x = 0; x < shot.width && wrong < 5; ++x) {
        const std::array<uint8_t, 3> colour = testprograms::DirectPatternColour(x, y);
        const Pixel expected{Shown(colour[0], layout.redBits), Shown(colour[1], layout.greenBits),
                             Shown(colour[2], layout.blueBits)};
        if (shot.At(x, y) == expected) continue;
        ADD_FAILURE() << layout.name << " pixel (" << x << "," << y << ")";
        ++wrong;
      }
    }
  }
}

}  // namespace
