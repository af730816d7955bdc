// The picture views through the whole program, headless: the selector opens
// a picture on Enter, and the shot of the screen shows the mode each view
// chose and exactly where it put the picture; keys typed while the picture
// is decoded are thrown away, any key ends the view, and the selector gets
// no scan code from it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gif_bytes.h"
#include "support/png_read.h"
#include "support/process_spawner.h"

namespace zctest {
namespace {

// --- The test picture ----------------------------------------------------------

// Colour indexes with a meaning of their own; the pattern uses 16-255.
constexpr uint8_t kBackground = 0;  // what the cleared screen shows around a picture
constexpr uint8_t kTopLeft = 1, kTopRight = 2, kBottomLeft = 3, kBottomRight = 4;
constexpr uint8_t kCentre = 5;
constexpr uint8_t kBmpPadding = 6;  // the padding bytes of a BMP row

// Picture pixel (x, y): distinct colours at the four corners and the centre,
// elsewhere 8x8 cells whose colour changes with both cell coordinates and
// their product, so that no shift of the picture maps the pattern onto
// itself; a shift by one pixel shows at every cell edge.
uint8_t PictureIndex(int x, int y, int width, int height) {
  const bool left = x == 0, right = x == width - 1, top = y == 0, bottom = y == height - 1;
  if (top && left) return kTopLeft;
  if (top && right) return kTopRight;
  if (bottom && left) return kBottomLeft;
  if (bottom && right) return kBottomRight;
  if (x == width / 2 && y == height / 2) return kCentre;
  const int cx = x / 8, cy = y / 8;
  return static_cast<uint8_t>(16 + (cx * 7 + cy * 13 + cx * cy) % 240);
}

// The 6-bit DAC level of channel c (0 red, 1 green, 2 blue) of colour i;
// the 256 colours are all distinct in red and green together.
int DacLevel(int i, int c) {
  switch (c) {
    case 0:
      return i % 64;
    case 1:
      return (i / 64) * 16 + (i * 5) % 16;
    default:
      return (i * 37 + 11) % 64;
  }
}

// The byte the files store for that level: 8-bit, with low bits that the
// conversion to 6 bits must drop.
uint8_t FileLevel(int i, int c) {
  return static_cast<uint8_t>(DacLevel(i, c) << 2 | 3);
}

// A 6-bit level as the display shows it in 8 bits.
uint8_t ShownLevel(int level) {
  return static_cast<uint8_t>(level << 2 | level >> 4);
}

RgbImage::Pixel ShownColour(int i) {
  return {ShownLevel(DacLevel(i, 0)), ShownLevel(DacLevel(i, 1)), ShownLevel(DacLevel(i, 2))};
}

// --- Writers -----------------------------------------------------------------------

// A GIF89a of literal codes (minimum code size 8, a clear every 250 codes so
// every code stays 9 bits): quick to write and to decode at any size.
std::string GifFile(int width, int height) {
  std::string bytes = "GIF89a" + Le16(static_cast<uint16_t>(width)) +
                      Le16(static_cast<uint16_t>(height)) + std::string("\xF7\x00\x00", 3);
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) bytes += static_cast<char>(FileLevel(i, c));
  }
  bytes += GifDescriptor(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
  std::vector<int> codes;
  codes.reserve(static_cast<std::size_t>(width) * height * 251 / 250 + 2);
  int sinceClear = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (sinceClear == 0) codes.push_back(256);
      codes.push_back(PictureIndex(x, y, width, height));
      sinceClear = (sinceClear + 1) % 250;
    }
  }
  codes.push_back(257);
  return bytes + GifCodes(8, codes) + ";";
}

// An 8-bit, one-plane RLE PCX: every row as runs of equal pixels (at most
// 63 a run), then the 0Ch marker and the 8-bit palette.
std::string PcxFile(int width, int height) {
  std::string bytes = std::string("\x0A\x05\x01\x08", 4) + Le16(0) + Le16(0) +
                      Le16(static_cast<uint16_t>(width - 1)) +
                      Le16(static_cast<uint16_t>(height - 1));
  bytes.resize(65, '\0');
  bytes += '\x01';  // planes
  bytes += Le16(static_cast<uint16_t>(width));
  bytes.resize(128, '\0');
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width;) {
      const uint8_t index = PictureIndex(x, y, width, height);
      int run = 1;
      while (x + run < width && run < 63 && PictureIndex(x + run, y, width, height) == index) ++run;
      bytes += static_cast<char>(0xC0 | run);
      bytes += static_cast<char>(index);
      x += run;
    }
  }
  bytes += '\x0C';
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) bytes += static_cast<char>(FileLevel(i, c));
  }
  return bytes;
}

// An uncompressed 8-bit BMP, bottom row first, rows padded to a multiple of
// 4 bytes with kBmpPadding.
std::string BmpFile(int width, int height) {
  const int rowBytes = (width + 3) / 4 * 4;
  std::string bytes = "BM" + Le32(0) + Le32(0) + Le32(1078) + Le32(40) + Le32(width) +
                      Le32(height) + Le16(1) + Le16(8) + Le32(0) + Le32(0) + Le32(0) + Le32(0) +
                      Le32(256) + Le32(0);
  for (int i = 0; i < 256; ++i) {
    for (int c = 2; c >= 0; --c) bytes += static_cast<char>(FileLevel(i, c));
    bytes += '\x00';
  }
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < rowBytes; ++x) {
      bytes += static_cast<char>(x < width ? PictureIndex(x, y, width, height) : kBmpPadding);
    }
  }
  return bytes;
}

enum class Format { Gif, Pcx, Bmp };

// The file name the selector lists, and the file's bytes.
std::string FileName(Format format) {
  switch (format) {
    case Format::Gif:
      return "PIC.GIF";
    case Format::Pcx:
      return "PIC.PCX";
    case Format::Bmp:
      return "PIC.BMP";
  }
  return "";
}

std::string FileBytes(Format format, int width, int height) {
  switch (format) {
    case Format::Gif:
      return GifFile(width, height);
    case Format::Pcx:
      return PcxFile(width, height);
    case Format::Bmp:
      return BmpFile(width, height);
  }
  return "";
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// --- Mode choice and placement -----------------------------------------------------

struct PlacementCase {
  const char* label;
  Format format;
  int width, height;
  std::vector<std::string> options;
  const char* mode;  // as the dump names it
  int screenWidth, screenHeight;
  // Screen position of the picture's top-left pixel; negative when the
  // picture is larger than the screen and only its middle shows.
  int originX, originY;
};

class Placement : public testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, ModeAndEveryScreenPixel) {
  const PlacementCase& c = GetParam();
  TempDir art, out;
  WriteFile(art / FileName(c.format), FileBytes(c.format, c.width, c.height));
  const std::string script = "idle \"" + FileName(c.format) +
                             "\" Enter idle dump:" + (out / "mode.txt").string() +
                             " shot:" + (out / "shot.png").string() + " Space idle Esc";
  std::vector<std::string> args = c.options;
  args.insert(args.end(), {"--keys", script, art.path().string()});
  RunResult run = RunHeadless(args);
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;

  std::ostringstream mode;
  mode << "graphics mode " << c.mode << " " << c.screenWidth << "x" << c.screenHeight << "x256\n";
  EXPECT_EQ(Joined(ReadLines(out / "mode.txt")), mode.str());

  RgbImage shot = ReadPng((out / "shot.png").string());
  ASSERT_EQ(shot.width, c.screenWidth);
  ASSERT_EQ(shot.height, c.screenHeight);
  // A BMP row reaches the view with its padding, so the picture the view
  // places is the padded width.
  const int placedWidth = c.format == Format::Bmp ? (c.width + 3) / 4 * 4 : c.width;
  int wrong = 0;
  std::string firstWrong;
  for (int sy = 0; sy < shot.height; ++sy) {
    for (int sx = 0; sx < shot.width; ++sx) {
      const int px = sx - c.originX, py = sy - c.originY;
      int index = kBackground;
      if (px >= 0 && py >= 0 && px < placedWidth && py < c.height) {
        index = px < c.width ? PictureIndex(px, py, c.width, c.height) : kBmpPadding;
      }
      if (shot.At(sx, sy) == ShownColour(index)) continue;
      if (wrong++ == 0) {
        RgbImage::Pixel got = shot.At(sx, sy);
        firstWrong = "screen " + std::to_string(sx) + "," + std::to_string(sy) + ": colour " +
                     std::to_string(index) + " expected, got rgb " + std::to_string(got.r) + "," +
                     std::to_string(got.g) + "," + std::to_string(got.b);
      }
    }
  }
  EXPECT_EQ(wrong, 0) << firstWrong;
}

const std::vector<std::string> kOnly640x400 = {"--vesa-modes", "100"};

// clang-format off
const PlacementCase kPlacements[] = {
    // label                  format       width height options     mode   screen    origin
    {"Gif320x200",            Format::Gif,  320,  200, {},           "13h",   320, 200,    0,    0},
    {"Pcx320x200",            Format::Pcx,  320,  200, {},           "13h",   320, 200,    0,    0},
    {"Bmp320x200",            Format::Bmp,  320,  200, {},           "13h",   320, 200,    0,    0},
    {"Gif321x200",            Format::Gif,  321,  200, {},           "100h",  640, 400,  160,  100},
    // 321 pixels make rows of 324 bytes: centred as 324 wide, the three
    // padding columns on the right.
    {"Bmp321x200",            Format::Bmp,  321,  200, {},           "100h",  640, 400,  158,  100},
    {"Gif640x480",            Format::Gif,  640,  480, {},           "101h",  640, 480,    0,    0},
    // 640x400 is too short and 640x480 not offered: the largest offered
    // mode, the picture's middle rows first (it can be panned).
    {"Gif640x480Only640x400", Format::Gif,  640,  480, kOnly640x400, "100h",  640, 400,    0,  -40},
    // No mode holds it: GIF and BMP take the largest mode, PCX 105h; the
    // middle shows first.
    {"Gif1600x1200",          Format::Gif, 1600, 1200, {},           "107h", 1280, 1024, -160, -88},
    {"Bmp1600x1200",          Format::Bmp, 1600, 1200, {},           "107h", 1280, 1024, -160, -88},
    {"Pcx1600x1200",          Format::Pcx, 1600, 1200, {},           "105h", 1024, 768, -288, -216},
    {"Pcx1280x1024",          Format::Pcx, 1280, 1024, {},           "105h", 1024, 768, -128, -128},
    // Sizes of 32768 and more count as unsigned: the middle part shows.
    {"Gif40000x16",           Format::Gif, 40000,  16, {},           "107h", 1280, 1024, -19360, 504},
    {"Gif8x65535",            Format::Gif,    8, 65535, {},          "107h", 1280, 1024,  636, -32255},
    {"Bmp40000x16",           Format::Bmp, 40000,  16, {},           "107h", 1280, 1024, -19360, 504},
    {"Pcx40000x16",           Format::Pcx, 40000,  16, {},           "105h", 1024, 768, -19488, 376},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Views, Placement, testing::ValuesIn(kPlacements),
                         [](const testing::TestParamInfo<PlacementCase>& info) {
                           return std::string(info.param.label);
                         });

// --- Panning and the fitted view ----------------------------------------------------

// The picture position a 1280x1024 shot of a picture of `width` x `height`
// shows at its top-left corner, found by matching the pattern; nullopt
// when no position matches every probed pixel.
std::optional<std::pair<int, int>> ShownPosition(const RgbImage& shot, int width, int height) {
  for (int y = 0; y + shot.height <= height; ++y) {
    for (int x = 0; x + shot.width <= width; ++x) {
      bool all = true;
      for (int probe = 0; probe < 40 && all; ++probe) {
        const int sx = (probe * 331) % (shot.width - 8), sy = (probe * 197) % (shot.height - 8);
        all = shot.At(sx, sy) == ShownColour(PictureIndex(x + sx, y + sy, width, height));
      }
      if (all) return std::make_pair(x, y);
    }
  }
  return std::nullopt;
}

TEST(PictureViewPan, LargeGifToEachCornerGlideAndFitted) {
  TempDir art, out;
  constexpr int kWidth = 2000, kHeight = 1500;
  WriteFile(art / "BIG.GIF", GifFile(kWidth, kHeight));
  auto shot = [&](const std::string& name) { return " idle shot:" + (out / name).string(); };
  // From the middle: Home and PgUp move a screen left and up, to the edge.
  const std::string script =
      "idle \"BIG.GIF\" Enter" + shot("middle.png") + " Home PgUp" + shot("topleft.png") +
      " End End" + shot("topright.png") + " PgDn" + shot("bottomright.png") + " Home" +
      shot("bottomleft.png") + " PgUp hold:Right:20 shot:" + (out / "held.png").string() +
      shot("glided.png") + " F" + shot("fitted.png") + " F" + shot("back.png") +
      " Space idle dump:" + (out / "list.txt").string() + " Esc";
  RunResult run = RunHeadless({"--keys", script, art.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;

  const int maxX = kWidth - 1280, maxY = kHeight - 1024;
  const std::pair<const char*, std::pair<int, int>> corners[] = {
      {"middle.png", {maxX / 2, maxY / 2}}, {"topleft.png", {0, 0}},
      {"topright.png", {maxX, 0}},          {"bottomright.png", {maxX, maxY}},
      {"bottomleft.png", {0, maxY}},
  };
  for (const auto& [name, position] : corners) {
    SCOPED_TRACE(name);
    const RgbImage image = ReadPng(out / name);
    ASSERT_EQ(image.width, 1280);
    EXPECT_EQ(ShownPosition(image, kWidth, kHeight), position);
  }
  // Held, the view speeds up; let go, it glides on a little further.
  const auto held = ShownPosition(ReadPng(out / "held.png"), kWidth, kHeight);
  const auto glided = ShownPosition(ReadPng(out / "glided.png"), kWidth, kHeight);
  ASSERT_TRUE(held && glided);
  EXPECT_GT(held->first, 20);
  EXPECT_GT(glided->first, held->first);
  EXPECT_EQ(glided->second, 0);
  // F again: back where the view was.
  EXPECT_EQ(ShownPosition(ReadPng(out / "back.png"), kWidth, kHeight), glided);

  // Fitted: 1280x960, between black bands of 32 rows, each pixel the
  // average of a 25x25 area, so never one of the pattern's corner colours.
  const RgbImage fitted = ReadPng(out / "fitted.png");
  ASSERT_EQ(fitted.width, 1280);
  for (int x = 0; x < 1280; x += 7) {
    EXPECT_EQ(fitted.At(x, 31), ShownColour(kBackground)) << x;
    EXPECT_EQ(fitted.At(x, 992), ShownColour(kBackground)) << x;
  }
  EXPECT_FALSE(ShownPosition(fitted, kWidth, kHeight));
  EXPECT_NE(fitted.At(640, 500), ShownColour(kBackground));
  EXPECT_NE(ReadLines(out / "list.txt").size(), 1u) << "back in the list";
}

// Rows of an odd width reach XMS, whose moves are of even lengths, whole.
TEST(PictureViewPan, OddWidthToTheFarCorner) {
  TempDir art, out;
  constexpr int kWidth = 1283, kHeight = 1027;
  WriteFile(art / "ODD.GIF", GifFile(kWidth, kHeight));
  const std::string script =
      "idle \"ODD.GIF\" Enter idle End PgDn idle shot:" + (out / "corner.png").string() +
      " Space idle Esc";
  RunResult run = RunHeadless({"--keys", script, art.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  const RgbImage shot = ReadPng(out / "corner.png");
  ASSERT_EQ(shot.width, 1280);
  EXPECT_EQ(ShownPosition(shot, kWidth, kHeight), std::make_pair(3, 3));
  EXPECT_EQ(shot.At(1279, 1023), ShownColour(kBottomRight));
}

// --- Keys ---------------------------------------------------------------------------

// Two hex digits of the attribute of a 1-based column in an attrs line.
int AttributeAt(const std::string& line, int column) {
  return std::stoi(line.substr((column - 1) * 2, 2), nullptr, 16);
}

struct KeyCase {
  const char* label;
  const char* ending;  // the key that ends the view
};

class ViewKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(ViewKeys, TypedDuringDecodingThrownAwayAnyKeyEndsNothingLeft) {
  TempDir art, out;
  // A large picture that fits the largest mode (a larger one is panned,
  // where the arrows move it), and entries on both sides of it: a scan code left for
  // the selector would search ("P" finds PA.ANS) or move the highlight.
  WriteFile(art / "PA.ANS", "before");
  WriteFile(art / "PIC.GIF", GifFile(1280, 1024));
  WriteFile(art / "ZZ.ANS", "after");
  // The headless clock moves only while the program waits, and opening and
  // decoding the picture makes no wait: a key pressed one frame after Enter
  // would arrive when the view already waits for its key, and end it. So
  // the keys that must meet the decoder are made in the same instant as
  // Enter (down:/up: tokens do not let a frame pass): the selector reads
  // Enter, and a letter, an extended key and Esc sit in the BIOS buffer
  // while the picture is read. Were they kept, the letter would end the
  // view at once and Esc the program, before the first dump.
  const std::string script =
      "idle \"PIC.GIF\" down:Enter up:Enter down:A up:A down:Right up:Right down:Esc up:Esc"
      " idle dump:" +
      (out / "view.txt").string() + " " + GetParam().ending +
      " idle dump:" + (out / "list.txt").string() + " attrs:" + (out / "list.attrs").string() +
      " Esc";
  RunResult run = RunHeadless({"--keys", script, art.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(Joined(ReadLines(out / "view.txt")), "graphics mode 107h 1280x1024x256\n");

  std::vector<std::string> list = ReadLines(out / "list.txt");
  std::vector<std::string> attrs = ReadLines(out / "list.attrs");
  ASSERT_EQ(list.size(), 25u) << Joined(list);
  ASSERT_EQ(attrs.size(), 25u);
  EXPECT_NE(list[0].find("[................]"), std::string::npos) << "search field empty\n"
                                                                   << list[0];
  // Rows 17-20: "..", PA.ANS, PIC.GIF, ZZ.ANS; the picture's stays highlighted.
  EXPECT_NE(list[18].find("PIC.GIF"), std::string::npos) << list[18];
  for (int row = 17; row <= 20; ++row) {
    EXPECT_EQ(AttributeAt(attrs[row - 1], 35), row == 19 ? 0x0E : 0x06) << "row " << row;
  }
}

INSTANTIATE_TEST_SUITE_P(Views, ViewKeys,
                         testing::Values(KeyCase{"Space", "Space"}, KeyCase{"FunctionKey", "F5"},
                                         KeyCase{"ArrowKey", "Down"}),
                         [](const testing::TestParamInfo<KeyCase>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
}  // namespace zctest
