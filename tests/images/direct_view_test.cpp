// The PNG, JPEG and direct-colour BMP views through the whole program,
// headless: each picture in the smallest direct-colour mode that holds it
// (a palette PNG in the 8-bit mode the other palette pictures get),
// centred, every screen pixel the reference decoder's; and the fade out,
// whose steps are scaled copies of the picture while the picture itself
// stays as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <tuple>

#include "decoder_harness.h"
#include "gif_bytes.h"
#include "support/png_read.h"

namespace zctest {
namespace {

enum class Kind { Png, PalettePng, Jpeg, Bmp24, Bmp32 };

// A top-down 32-bit BMP of the reference picture's pixels.
std::string Bmp32(const Ppm& picture) {
  std::string bmp = "BM" + Le32(0) + Le32(0) + Le32(54) + Le32(40) + Le32(picture.width) +
                    Le32(static_cast<uint32_t>(-picture.height)) + Le16(1) + Le16(32) + Le32(0) +
                    std::string(20, '\0');
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const uint8_t* p = picture.At(x, y);
      bmp += std::string{static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0]),
                         '\0'};
    }
  }
  return bmp;
}

// Writes the picture file for `kind` into `art` and gives its name and
// what a reference decoder makes of it.
std::optional<Ppm> MakePicture(Kind kind, int width, int height, const std::filesystem::path& art,
                               const std::filesystem::path& work, std::string& name) {
  const std::string source = Quote(work / "source.pnm");
  const std::string ref = Quote(work / "ref.pnm");
  if (kind == Kind::PalettePng) {
    // 16 colours: a palette PNG.
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c) ppm += static_cast<char>(((x / 9 + y / 5 + c) % 16) * 17);
    WriteFile(work / "source.pnm", ppm);
  } else {
    WritePnm(work / "source.pnm", width, height, false, false);
  }
  switch (kind) {
    case Kind::Png:
    case Kind::PalettePng:
      name = "PIC.PNG";
      if (!RunTool(std::string("pnmtopng ") + (kind == Kind::Png ? "-force " : "") + source +
                   " > " + Quote(art / name)))
        return std::nullopt;
      if (!RunTool("pngtopnm " + Quote(art / name) + " > " + ref)) return std::nullopt;
      break;
    case Kind::Jpeg:
      name = "PIC.JPG";
      if (!RunTool("cjpeg -progressive " + source + " > " + Quote(art / name))) return std::nullopt;
      if (!RunTool("djpeg -rgb " + Quote(art / name) + " > " + ref)) return std::nullopt;
      break;
    case Kind::Bmp24:
      name = "PIC.BMP";
      if (!RunTool("ppmtobmp -bpp 24 " + source + " > " + Quote(art / name))) return std::nullopt;
      if (!RunTool("bmptoppm " + Quote(art / name) + " > " + ref)) return std::nullopt;
      break;
    case Kind::Bmp32: {
      name = "PIC.BMP";
      const std::optional<Ppm> picture = ReadAnyPnm(work / "source.pnm");
      if (!picture) return std::nullopt;
      WriteFile(art / name, Bmp32(*picture));
      return picture;
    }
  }
  return ReadAnyPnm(work / "ref.pnm");
}

struct ShownCase {
  const char* label;
  Kind kind;
  int width, height;
  const char* mode;  // as the dump names it
  int screenWidth, screenHeight;
};

class DirectView : public testing::TestWithParam<ShownCase> {};

TEST_P(DirectView, ModeAndEveryScreenPixel) {
  const ShownCase& c = GetParam();
  if (!HaveTool("pnmtopng") || !HaveTool("cjpeg") || !HaveTool("ppmtobmp"))
    GTEST_SKIP() << "netpbm or libjpeg-turbo-progs is not installed";
  TempDir art, out;
  std::string name;
  const std::optional<Ppm> reference =
      MakePicture(c.kind, c.width, c.height, art.path(), out.path(), name);
  ASSERT_TRUE(reference);
  const std::string script = "idle \"" + name +
                             "\" Enter idle dump:" + (out / "mode.txt").string() +
                             " shot:" + (out / "shot.png").string() + " Space idle Esc";
  RunResult run = RunHeadless({"--keys", script, art.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(ReadLines(out / "mode.txt"), std::vector<std::string>{c.mode});

  const RgbImage shot = ReadPng(out / "shot.png");
  ASSERT_EQ(shot.width, c.screenWidth);
  ASSERT_EQ(shot.height, c.screenHeight);
  const int originX = c.screenWidth / 2 - c.width / 2;
  const int originY = c.screenHeight / 2 - c.height / 2;
  const bool palette = c.kind == Kind::PalettePng;
  int wrong = 0;
  std::string first;
  for (int sy = 0; sy < shot.height; ++sy) {
    for (int sx = 0; sx < shot.width; ++sx) {
      const int px = sx - originX, py = sy - originY;
      RgbImage::Pixel expected{};
      if (px >= 0 && py >= 0 && px < c.width && py < c.height) {
        const uint8_t* p = reference->At(px, py);
        // Through the 6-bit DAC a level shows as its top six bits repeated.
        auto shown = [palette](uint8_t level) {
          return palette ? static_cast<uint8_t>((level >> 2) << 2 | level >> 6) : level;
        };
        expected = {shown(p[0]), shown(p[1]), shown(p[2])};
      }
      if (shot.At(sx, sy) == expected) continue;
      if (wrong++ == 0) first = "screen " + std::to_string(sx) + "," + std::to_string(sy);
    }
  }
  EXPECT_EQ(wrong, 0) << "first at " << first;
}

// The palette picture fills its screen: around a palette picture the
// cleared screen shows the picture's own colour 0.
// clang-format off
const ShownCase kShown[] = {
    {"Png500x300",        Kind::Png,        500,  300, "graphics mode 120h 640x480, 32-bit colour",    640,  480},
    {"Jpeg641x480",       Kind::Jpeg,       641,  480, "graphics mode 121h 800x600, 32-bit colour",    800,  600},
    {"Bmp24x700x500",     Kind::Bmp24,      700,  500, "graphics mode 121h 800x600, 32-bit colour",    800,  600},
    {"Bmp32x640x480",     Kind::Bmp32,      640,  480, "graphics mode 120h 640x480, 32-bit colour",    640,  480},
    {"Jpeg1100x900",      Kind::Jpeg,      1100,  900, "graphics mode 123h 1280x1024, 32-bit colour", 1280, 1024},
    {"PalettePng320x200", Kind::PalettePng, 320,  200, "graphics mode 13h 320x200x256",               320,  200},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Views, DirectView, testing::ValuesIn(kShown),
                         [](const testing::TestParamInfo<ShownCase>& info) {
                           return std::string(info.param.label);
                         });

// Without direct-colour modes an RGB picture shows in the 8-bit mode of its
// size, reduced to a palette of its own: every 8x8 block's mean near the
// picture's, and far more than the fixed palette's few levels of blue.
TEST(DirectView, ReducedTo256ColoursWithoutDirectModes) {
  if (!HaveTool("pnmtopng")) GTEST_SKIP() << "netpbm is not installed";
  TempDir art, out;
  std::string name;
  const std::optional<Ppm> reference =
      MakePicture(Kind::Png, 640, 480, art.path(), out.path(), name);
  ASSERT_TRUE(reference);
  const std::string script = "idle \"" + name +
                             "\" Enter idle dump:" + (out / "mode.txt").string() +
                             " shot:" + (out / "shot.png").string() + " Space idle Esc";
  RunResult run = RunHeadless({"--direct-colour", "off", "--keys", script, art.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(ReadLines(out / "mode.txt"),
            std::vector<std::string>{"graphics mode 101h 640x480x256"});
  const RgbImage shot = ReadPng(out / "shot.png");
  ASSERT_EQ(shot.width, 640);
  std::set<int> blues;
  double error = 0;
  int blocks = 0;
  for (int by = 0; by < 480; by += 8) {
    for (int bx = 0; bx < 640; bx += 8) {
      int want[3] = {}, got[3] = {};
      for (int y = by; y < by + 8; ++y) {
        for (int x = bx; x < bx + 8; ++x) {
          const RgbImage::Pixel p = shot.At(x, y);
          blues.insert(p.b);
          got[0] += p.r, got[1] += p.g, got[2] += p.b;
          for (int c = 0; c < 3; ++c) want[c] += reference->At(x, y)[c];
        }
      }
      for (int c = 0; c < 3; ++c) error += std::abs(want[c] - got[c]) / 64.0;
      ++blocks;
    }
  }
  EXPECT_LT(error / (blocks * 3), 6.0);
  EXPECT_GT(blues.size(), 16u);
}

// A PNG and a JPEG cut short: what decoded is shown (the PNG's first rows,
// the JPEG finished by its library), and a key goes back to the list.
TEST(DirectView, FilesCutShortShowWhatDecodedAndGoBack) {
  if (!HaveTool("pnmtopng") || !HaveTool("cjpeg")) GTEST_SKIP() << "the encoders are missing";
  TempDir art, out;
  WritePnm(out / "source.pnm", 400, 300, false, false);
  ASSERT_TRUE(RunTool("pnmtopng -force -compression 0 " + Quote(out / "source.pnm") + " > " +
                      Quote(out / "whole.png")));
  ASSERT_TRUE(RunTool("cjpeg " + Quote(out / "source.pnm") + " > " + Quote(out / "whole.jpg")));
  const std::string png = ReadFile(out / "whole.png"), jpeg = ReadFile(out / "whole.jpg");
  WriteFile(art / "CUT.PNG", png.substr(0, png.size() / 2));
  WriteFile(art / "CUT.JPG", jpeg.substr(0, jpeg.size() / 2));
  const std::optional<Ppm> source = ReadAnyPnm(out / "source.pnm");
  ASSERT_TRUE(source);
  std::string script;
  for (const char* name : {"CUT.PNG", "CUT.JPG"}) {
    script += std::string(" idle \"") + name +
              "\" Enter idle shot:" + (out / (std::string(name) + ".png")).string() +
              " Space idle dump:" + (out / (std::string(name) + ".txt")).string() + " Home";
  }
  RunResult run = RunHeadless({"--keys", script + " Esc", art.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  // The PNG: its top rows as the source has them, its bottom rows black.
  const RgbImage cut = ReadPng(out / "CUT.PNG.png");
  ASSERT_EQ(cut.width, 640);
  const int ox = 120, oy = 90;
  for (int x = 0; x < 400; x += 7) {
    const uint8_t* p = source->At(x, 10);
    EXPECT_EQ(cut.At(ox + x, oy + 10), (RgbImage::Pixel{p[0], p[1], p[2]})) << x;
    EXPECT_EQ(cut.At(ox + x, oy + 290), RgbImage::Pixel{}) << x;
  }
  // The JPEG: its top part close to the source.
  const RgbImage cutJpeg = ReadPng(out / "CUT.JPG.png");
  ASSERT_EQ(cutJpeg.width, 640);
  int far = 0;
  for (int x = 0; x < 400; x += 5)
    if (std::abs(cutJpeg.At(ox + x, oy + 5).r - source->At(x, 5)[0]) > 40) ++far;
  EXPECT_LT(far, 10);
  for (const char* name : {"CUT.PNG.txt", "CUT.JPG.txt"})
    EXPECT_EQ(ReadLines(out / name).size(), 25u) << name << ": back in the list";
}

// The colours in the bottom `lines` rows of a shot, and whether the rows
// above them are all of the one colour `above`.
std::set<std::tuple<int, int, int>> BottomColours(const RgbImage& shot, int lines) {
  std::set<std::tuple<int, int, int>> colours;
  for (int y = shot.height - lines; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const RgbImage::Pixel p = shot.At(x, y);
      colours.insert({p.r, p.g, p.b});
    }
  return colours;
}

// A damaged picture shows what decoded and says so over its bottom-left
// corner, on a direct-colour screen (a PNG cut short) and on a palette one
// (a GIF whose data ends before its end code): a strip of ten rows, dark
// with light glyphs, below rows the note leaves alone. A refused one (a
// PNG promising 65535x65535) leaves the list's screen, which names the
// file and why; a key goes back to the list either way.
TEST(DirectView, DamagedPicturesSaySoRefusedOnesLeaveTheReasonOnTheList) {
  if (!HaveTool("pnmtopng")) GTEST_SKIP() << "netpbm is not installed";
  TempDir art, out;
  WritePnm(out / "source.pnm", 400, 300, false, false);
  ASSERT_TRUE(RunTool("pnmtopng -force -compression 0 " + Quote(out / "source.pnm") + " > " +
                      Quote(out / "whole.png")));
  const std::string png = ReadFile(out / "whole.png");
  WriteFile(art / "CUT.PNG", png.substr(0, png.size() / 2));
  // 256 colours, the brightest (253, 254, 255) at index 84.
  WriteFile(art / "CUT.GIF",
            GifHeader(8, 2, 8) + GifDescriptor(8, 2) + GifCodes(8, {256, 84, 1, 2}) + ";");
  WriteFile(art / "HUGE.PNG", HugePngHeader());

  std::string script;
  for (const char* name : {"CUT.PNG", "CUT.GIF", "HUGE.PNG"}) {
    const std::string base = (out / name).string();
    script += std::string(" idle \"") + name + "\" Enter idle shot:" + base + ".png dump:" + base +
              ".txt Space idle dump:" + base + ".after.txt Home";
  }
  RunResult run = RunHeadless({"--keys", script + " Esc", art.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;

  const RgbImage cutPng = ReadPng(out / "CUT.PNG.png");
  ASSERT_EQ(cutPng.height, 480);
  const std::set<std::tuple<int, int, int>> pngNote = BottomColours(cutPng, 10);
  EXPECT_EQ(pngNote, (std::set<std::tuple<int, int, int>>{{0, 0, 0}, {255, 255, 255}}));
  // The rows above the note: the picture's first rows are as decoded.
  const std::optional<Ppm> source = ReadAnyPnm(out / "source.pnm");
  ASSERT_TRUE(source);
  for (int x = 0; x < 400; x += 7) {
    const uint8_t* p = source->At(x, 10);
    EXPECT_EQ(cutPng.At(120 + x, 100), (RgbImage::Pixel{p[0], p[1], p[2]})) << x;
  }
  EXPECT_EQ(BottomColours(cutPng, 11).size(), 2u) << "row 469 is left alone";

  const RgbImage cutGif = ReadPng(out / "CUT.GIF.png");
  ASSERT_EQ(cutGif.height, 200);
  const std::set<std::tuple<int, int, int>> gifNote = BottomColours(cutGif, 10);
  ASSERT_EQ(gifNote.size(), 2u);
  // Colour 0 (1, 2, 3) and colour 84 (253, 254, 255) through the 6-bit DAC.
  EXPECT_EQ(gifNote, (std::set<std::tuple<int, int, int>>{{0, 0, 0}, {255, 255, 255}}));

  const std::vector<std::string> refused = ReadLines(out / "HUGE.PNG.txt");
  ASSERT_EQ(refused.size(), 25u) << "the list's text screen stays";
  bool named = false;
  for (const std::string& line : refused)
    named = named ||
            line.find("HUGE.PNG: the picture is larger than a picture may be") != std::string::npos;
  EXPECT_TRUE(named);
  for (const char* name : {"CUT.PNG.after.txt", "CUT.GIF.after.txt", "HUGE.PNG.after.txt"})
    EXPECT_EQ(ReadLines(out / name).size(), 25u) << name << ": back in the list";
}

// The fade out: one shot a frame from the key on. Each shows the picture
// scaled by one level of the palette fades' sequence at the view's speed
// (128, 113, ... 8, then 0), and the text screen follows.
TEST(DirectViewFade, StepsOfThePaletteFadesScaledCopies) {
  if (!HaveTool("pnmtopng")) GTEST_SKIP() << "netpbm is not installed";
  TempDir art, out;
  std::string name;
  const std::optional<Ppm> reference =
      MakePicture(Kind::Png, 640, 480, art.path(), out.path(), name);
  ASSERT_TRUE(reference);
  std::string script = "idle \"" + name + "\" Enter idle down:Space up:Space";
  constexpr int kShots = 12;
  for (int i = 0; i < kShots; ++i)
    script += " shot:" + (out / ("f" + std::to_string(i) + ".png")).string() + " wait:1";
  script += " idle dump:" + (out / "after.txt").string() + " Esc";
  RunResult run = RunHeadless({"--keys", script, art.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;

  // Levels seen, in order, read from a bright pixel of the picture.
  int bx = 0, by = 0;
  for (int y = 0; y < 480; y += 7)
    for (int x = 0; x < 640; x += 3)
      if (reference->At(x, y)[0] > reference->At(bx, by)[0]) bx = x, by = y;
  const int bright = reference->At(bx, by)[0];
  ASSERT_GT(bright, 200);
  std::vector<int> levels;
  for (int i = 0; i < kShots; ++i) {
    const RgbImage shot = ReadPng(out / ("f" + std::to_string(i) + ".png"));
    if (shot.width != 640) break;  // the text screen is back
    // The level whose scaling gives every channel of every pixel checked.
    int found = -1;
    for (int level = 0; level <= 128 && found < 0; ++level)
      if (shot.At(bx, by).r == bright * level / 128) found = level;
    ASSERT_GE(found, 0) << "shot " << i;
    for (int y = 0; y < 480; y += 13) {
      for (int x = 0; x < 640; x += 11) {
        const uint8_t* p = reference->At(x, y);
        const RgbImage::Pixel expected{static_cast<uint8_t>(p[0] * found / 128),
                                       static_cast<uint8_t>(p[1] * found / 128),
                                       static_cast<uint8_t>(p[2] * found / 128)};
        ASSERT_EQ(shot.At(x, y), expected) << "shot " << i << " at " << x << "," << y;
      }
    }
    if (levels.empty() || levels.back() != found) levels.push_back(found);
  }
  // The last step, black, is followed at once by the text mode, as the
  // palette fades' last step is.
  EXPECT_EQ(levels, (std::vector<int>{128, 113, 98, 83, 68, 53, 38, 23, 8}));
  EXPECT_EQ(ReadLines(out / "after.txt").size(), 25u);
}

}  // namespace
}  // namespace zctest
