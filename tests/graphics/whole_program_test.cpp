// The device in each viewer mode, through the whole emulated PC and the
// headless front end: the built-in `rows` program draws a known picture row
// by row, and every screenshot must show it pixel for pixel.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "support/process_spawner.h"
#include "testprograms/test_programs.h"

namespace {

struct Shot {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

bool ReadPng(const std::filesystem::path& path, Shot& shot) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  shot.width = static_cast<int>(image.width);
  shot.height = static_cast<int>(image.height);
  shot.rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, shot.rgb.data(), 0, nullptr) != 0;
}

struct ViewerMode {
  uint16_t mode;
  int width, height;
};
constexpr std::array<ViewerMode, 6> kViewerModes = {{{0x13, 320, 200},
                                                     {0x100, 640, 400},
                                                     {0x101, 640, 480},
                                                     {0x103, 800, 600},
                                                     {0x105, 1024, 768},
                                                     {0x107, 1280, 1024}}};

// Every pixel shows the colour of its pattern index: the same index always
// the same colour, close to the index's DAC levels, and no two indexes alike.
void ExpectPattern(const Shot& shot, const ViewerMode& mode) {
  ASSERT_EQ(shot.width, mode.width);
  ASSERT_EQ(shot.height, mode.height);
  std::map<uint8_t, std::array<uint8_t, 3>> seen;
  int wrong = 0;
  for (int y = 0; y < shot.height && wrong < 5; ++y) {
    for (int x = 0; x < shot.width && wrong < 5; ++x) {
      uint8_t index = testprograms::RowsPatternIndex(x, y);
      const uint8_t* pixel = &shot.rgb[(static_cast<std::size_t>(y) * shot.width + x) * 3];
      std::array<uint8_t, 3> rgb = {pixel[0], pixel[1], pixel[2]};
      auto [it, fresh] = seen.emplace(index, rgb);
      if (fresh) {
        zirconia::DeviceColour dac = testprograms::RowsPatternColour(index);
        const uint8_t levels[3] = {dac.red, dac.green, dac.blue};
        for (int c = 0; c < 3; ++c) {
          if (std::abs(rgb[c] - levels[c] * 4) > 4) {
            ADD_FAILURE() << "mode " << std::hex << mode.mode << std::dec << " pixel (" << x << ","
                          << y << ") does not show colour " << int(index);
            ++wrong;
            break;
          }
        }
      } else if (it->second != rgb) {
        ADD_FAILURE() << "mode " << std::hex << mode.mode << std::dec << " pixel (" << x << "," << y
                      << ") is not colour " << int(index);
        ++wrong;
      }
    }
  }
}

class WholeProgramRowsTest : public ::testing::TestWithParam<int> {};

TEST_P(WholeProgramRowsTest, EveryViewerModeShowsThePatternRowByRow) {
  zctest::TempDir dir;
  std::string script;
  for (const ViewerMode& mode : kViewerModes) {
    script += "idle shot:" + (dir / (std::to_string(mode.mode) + ".png")).string() + " Space ";
  }
  zctest::RunResult run =
      zctest::RunHeadless({"--program", "rows", "--granularity", std::to_string(GetParam()),
                           "--keys", script, dir.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  for (const ViewerMode& mode : kViewerModes) {
    Shot shot;
    ASSERT_TRUE(ReadPng(dir / (std::to_string(mode.mode) + ".png"), shot)) << mode.mode;
    ExpectPattern(shot, mode);
  }
}

INSTANTIATE_TEST_SUITE_P(Granularity, WholeProgramRowsTest, ::testing::Values(64, 4),
                         [](const auto& info) { return std::to_string(info.param) + "k"; });

}  // namespace
