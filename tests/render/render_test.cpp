// The render command seen from outside: its pictures against the viewer's
// own screens of the same pieces, pixel for pixel, and the batch around
// them (archives, thumbnails, JSON, damaged files, shards).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "archives/make_archive.h"
#include "support/png_read.h"
#include "support/process_spawner.h"

namespace {

namespace fs = std::filesystem;
const fs::path kGallery = fs::path(ZC_SOURCE_DIR) / "samples";

// A SAUCE record (with its end-of-file byte) for a character piece.
std::string Sauce(uint16_t width, uint16_t rows, uint8_t flags, const std::string& font) {
  std::string record = "\x1ASAUCE00";
  record += std::string("Test piece").append(25, ' ');
  record += std::string(20, ' ') + std::string(20, ' ') + "20261226";
  record += std::string(4, '\0');
  record += '\x01';  // Character
  record += '\x01';  // ANSI
  record += static_cast<char>(width & 0xFF);
  record += static_cast<char>(width >> 8);
  record += static_cast<char>(rows & 0xFF);
  record += static_cast<char>(rows >> 8);
  record += std::string(4, '\0');
  record += '\0';  // comments
  record += static_cast<char>(flags);
  std::string fontField = font;
  fontField.resize(22, '\0');
  return record + fontField;
}

// Text in bright colours over a pattern of every background, `rows` lines
// of `width` columns (each line wraps at the page's edge), so any shift or
// lost cell shows. The last wrap opens one more row, as in the viewer.
std::string Pattern(int width, int rows) {
  std::string text;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < width; ++column) {
      const int cell = row * width + column;
      text += "\x1B[" + std::to_string(40 + cell % 8) + ";" + std::to_string(30 + (cell / 8) % 8) +
              (cell % 3 == 0 ? ";1m" : "m");
      text += static_cast<char>('!' + (cell * 7) % 90);
    }
  }
  return text;
}

zctest::SpawnResult Render(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"render"};
  all.insert(all.end(), args.begin(), args.end());
  return zctest::Spawn(all);
}

// The viewer's screen of `name` in `directory`, opened from the list,
// after `keys` (the picture views end on any key, the text views on Esc).
zctest::RgbImage ViewerShot(const fs::path& directory, const std::string& name,
                            const std::string& keys, const fs::path& shot) {
  const std::string script = "idle \"" + name + "\" Enter wait:80 " + keys +
                             " shot:" + shot.string() + " hold:Esc:2 idle Esc";
  const zctest::RunResult run = zctest::RunHeadless({"--keys", script, directory.string()});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  return zctest::ReadPng(shot);
}

// How many pixels of `part` (x0, y0, w, h of the render) differ from the
// shot's pixels at (sx, sy).
int Differences(const zctest::RgbImage& render, const zctest::RgbImage& shot, int x0, int y0,
                int width, int height, int sx, int sy) {
  int different = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (!(render.At(x0 + x, y0 + y) == shot.At(sx + x, sy + y))) ++different;
  return different;
}

struct IdentityCase {
  const char* name;
  const char* file;      // in the gallery, or made by the test when `bytes` is set
  std::string bytes;     // a fixture's content
  int width, height;     // the render's size in pixels
  const char* keys;      // what brings the viewer to the compared screen
  int renderX, renderY;  // the compared part of the render
  int shotX, shotY;      // where it is on the viewer's screen
  int compareWidth, compareHeight;
};

void PrintTo(const IdentityCase& c, std::ostream* out) {
  *out << c.name;
}

class RenderMatchesViewer : public testing::TestWithParam<IdentityCase> {};

TEST_P(RenderMatchesViewer, PixelForPixel) {
  const IdentityCase& c = GetParam();
  zctest::TempDir dir;
  fs::path input = kGallery;
  if (!c.bytes.empty()) {
    input = dir / "in";
    zctest::WriteFile(input / c.file, c.bytes);
  }
  const zctest::SpawnResult run = Render({(input / c.file).string(), "-o", (dir / "out").string()});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const zctest::RgbImage render = zctest::ReadPng(dir / "out" / (std::string(c.file) + ".png"));
  ASSERT_EQ(render.width, c.width);
  ASSERT_EQ(render.height, c.height);
  const zctest::RgbImage shot = ViewerShot(input, c.file, c.keys, dir / "shot.png");
  ASSERT_GT(shot.width, 0);
  EXPECT_EQ(Differences(render, shot, c.renderX, c.renderY, c.compareWidth, c.compareHeight,
                        c.shotX, c.shotY),
            0);
}

const std::string kWideAnsi = Pattern(160, 30) + Sauce(160, 30, 0, "");
const std::string kFiftyRows = Pattern(80, 60) + Sauce(80, 60, 0, "IBM VGA50");
const std::string kEightDots = Pattern(80, 25) + Sauce(80, 25, 0x02, "");  // letter spacing 8

INSTANTIATE_TEST_SUITE_P(
    Pieces, RenderMatchesViewer,
    testing::Values(
        // A tall ANSI page: its top screen and, scrolled to the end, its last.
        IdentityCase{"AnsiTop", "TOWER.ANS", "", 720, 6720, "wait:16", 0, 0, 0, 0, 720, 400},
        IdentityCase{"AnsiEnd", "TOWER.ANS", "", 720, 6720, "End wait:200", 0, 6320, 0, 0, 720,
                     400},
        // Wide: the left columns above the column bar, then the right ones.
        IdentityCase{"WideLeft", "WIDE.ANS", kWideAnsi, 1440, 496, "", 0, 0, 0, 0, 720, 384},
        IdentityCase{"WideRight", "WIDE.ANS", kWideAnsi, 1440, 496, "hold:Right:400 wait:200", 720,
                     0, 0, 0, 720, 384},
        IdentityCase{"Ice", "ICE.IDF", "", 640, 400, "", 0, 0, 0, 0, 640, 400},
        IdentityCase{"FiftyRows", "FIFTY.ANS", kFiftyRows, 720, 488, "", 0, 0, 0, 0, 720, 400},
        IdentityCase{"EightDots", "NARROW.ANS", kEightDots, 640, 416, "", 0, 0, 0, 0, 640, 400},
        IdentityCase{"XBinFont", "OWNFONT.XB", "", 640, 400, "", 0, 0, 0, 0, 640, 400},
        IdentityCase{"Picture", "MANDEL.GIF", "", 640, 480, "", 0, 0, 0, 0, 640, 480}),
    [](const testing::TestParamInfo<IdentityCase>& info) { return std::string(info.param.name); });

}  // namespace
