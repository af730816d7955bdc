// The character chart of the `glyphs` program shot headless in 80x25 and
// 80x50 with 9- and 8-dot cells, dot for dot against the 8x16 and 8x8 tables
// of the VGA BIOS image the build took its fonts from, read here on their
// own, with the 19 8x16 glyphs that image re-draws put back as the IBM ROM
// has them: the ninth dot column repeats the eighth for C0h-DFh and is blank
// for the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "support/png_read.h"
#include "support/process_spawner.h"

namespace {

using zctest::TempDir;

// The table of `height`-line glyphs in the ROM image: the one that starts
// with a blank glyph followed by the smiling face.
std::optional<std::vector<uint8_t>> RomTable(const std::vector<uint8_t>& rom, int height) {
  const std::array<uint8_t, 8> face8 = {0x7E, 0x81, 0xA5, 0x81, 0xBD, 0x99, 0x81, 0x7E};
  const std::array<uint8_t, 16> face16 = {0,    0,    0x7E, 0x81, 0xA5, 0x81, 0x81, 0xBD,
                                          0x99, 0x81, 0x81, 0x7E, 0,    0,    0,    0};
  std::vector<uint8_t> start(height, 0);
  if (height == 8)
    start.insert(start.end(), face8.begin(), face8.end());
  else
    start.insert(start.end(), face16.begin(), face16.end());
  auto at = std::search(rom.begin(), rom.end(), start.begin(), start.end());
  if (at == rom.end() || rom.end() - at < 256 * height) return std::nullopt;
  return std::vector<uint8_t>(at, at + 256 * height);
}

// The IBM ROM's 8x16 glyphs where the BIOS image draws its own (most seven
// dots wide), lines 0-15 as hex.
struct IbmGlyph {
  uint8_t code;
  const char* lines;
};
constexpr IbmGlyph kIbmGlyphs[] = {
    {0x1D, "0000000000286cfe6c28000000000000"}, {0x30, "0000386cc6c6d6d6c6c66c3800000000"},
    {0x4D, "0000c6eefefed6c6c6c6c6c600000000"}, {0x54, "00007e7e5a1818181818183c00000000"},
    {0x56, "0000c6c6c6c6c6c6c66c381000000000"}, {0x57, "0000c6c6c6c6d6d6d6feee6c00000000"},
    {0x58, "0000c6c66c7c38387c6cc6c600000000"}, {0x59, "0000666666663c181818183c00000000"},
    {0x5A, "0000fec6860c183060c2c6fe00000000"}, {0x6D, "0000000000ecfed6d6d6d6c600000000"},
    {0x76, "000000000066666666663c1800000000"}, {0x77, "0000000000c6c6d6d6d6fe6c00000000"},
    {0x78, "0000000000c66c3838386cc600000000"}, {0x91, "0000000000cc76367ed8d86e00000000"},
    {0x9B, "0018183c66606060663c181800000000"}, {0x9D, "000066663c187e187e18181800000000"},
    {0x9E, "00f8ccccf8c4ccdeccccccc600000000"}, {0xAB, "00c0c0c2c6cc183060dc860c183e0000"},
    {0xAC, "00c0c0c2c6cc183066ce9e3e06060000"},
};

// Puts kIbmGlyphs into an 8x16 table; each must differ from what it replaces.
void PutIbmGlyphs(std::vector<uint8_t>& table) {
  for (const IbmGlyph& glyph : kIbmGlyphs) {
    const std::string hex = glyph.lines;
    bool changed = false;
    for (int line = 0; line < 16; ++line) {
      uint8_t& byte = table[glyph.code * 16 + line];
      const auto ibm = static_cast<uint8_t>(
          std::stoi(hex.substr(static_cast<std::size_t>(line) * 2, 2), nullptr, 16));
      changed |= byte != ibm;
      byte = ibm;
    }
    EXPECT_TRUE(changed) << "glyph " << int{glyph.code} << " is already the IBM one";
  }
}

TEST(GlyphChart, ShotEqualsTheRomTablesInBothHeightsAndCellWidths) {
  std::ifstream in(ZC_VGA_ROM, std::ios::binary);
  if (!in) GTEST_SKIP() << "no VGA BIOS image at " << ZC_VGA_ROM;
  const std::vector<uint8_t> rom{std::istreambuf_iterator<char>(in),
                                 std::istreambuf_iterator<char>()};
  struct Case {
    int rows;
    const char* dotsOption;  // the BIOS's default cell width
    const char* keys;        // what the program does before the shot
    int dots;                // the cell width shown
  };
  const Case kCases[] = {
      {25, "9", "", 9},        {50, "9", "", 9},        {25, "8", "", 8},
      {50, "8", "", 8},        {25, "8", "9 idle ", 9},  // the program writes the sequencer
      {25, "9", "8 idle ", 8},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows, --dots " + c.dotsOption + ", keys " + c.keys);
    const int height = c.rows == 25 ? 16 : 8;
    std::optional<std::vector<uint8_t>> table = RomTable(rom, height);
    ASSERT_TRUE(table) << "no " << height << "-line table in " << ZC_VGA_ROM;
    if (height == 16) PutIbmGlyphs(*table);
    TempDir dir;
    zctest::RunResult run = zctest::RunHeadless(
        {"--program", "glyphs", "--rows", std::to_string(c.rows), "--dots", c.dotsOption, "--keys",
         std::string("idle ") + c.keys + "shot:" + (dir / "chart.png").string() + " Esc",
         dir.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    zctest::RgbImage shot = zctest::ReadPng(dir / "chart.png");
    ASSERT_EQ(shot.width, 80 * c.dots);
    ASSERT_EQ(shot.height, 400);
    const zctest::RgbImage::Pixel white{255, 255, 255}, black{0, 0, 0};
    int wrong = 0;
    for (int code = 0; code < 256; ++code) {
      const int x0 = (code % 32) * c.dots;
      const int y0 = (code / 32) * height;
      for (int line = 0; line < height; ++line) {
        unsigned bits = (*table)[code * height + line];
        bits = bits << 1 | ((code >= 0xC0 && code <= 0xDF) ? (bits & 1) : 0);
        for (int dot = 0; dot < c.dots; ++dot) {
          bool lit = bits & (0x100 >> dot);
          if (shot.At(x0 + dot, y0 + line) != (lit ? white : black) && ++wrong <= 5)
            ADD_FAILURE() << "character " << code << " line " << line << " dot " << dot;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// Row 10's 'B's carry attribute C7h: with blink on (the mode's default and
// after 'k') the glyph blinks on dark red; with bright backgrounds ('i') it
// stays on light red. Each state is shot twice, a half blink period apart.
TEST(GlyphChart, AttributeBitSevenBlinksOrBrightensTheBackground) {
  TempDir dir;
  auto shots = [&](const std::string& name) {
    return "shot:" + (dir / (name + "0.png")).string() +
           " wait:16 shot:" + (dir / (name + "1.png")).string() + " ";
  };
  zctest::RunResult run = zctest::RunHeadless(
      {"--program", "glyphs", "--keys",
       "idle " + shots("blink") + "i idle " + shots("ice") + "k idle " + shots("again") + "Esc",
       dir.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  const zctest::RgbImage::Pixel grey{170, 170, 170}, red{170, 0, 0}, lightRed{255, 85, 85};
  // 'B' in the 8x16 ROM font: line 2 is "######..".
  const int y = 9 * 16 + 2;
  for (const std::string name : {"blink", "ice", "again"}) {
    SCOPED_TRACE(name);
    zctest::RgbImage first = zctest::ReadPng(dir / (name + "0.png"));
    zctest::RgbImage second = zctest::ReadPng(dir / (name + "1.png"));
    ASSERT_EQ(first.width, 720);
    ASSERT_EQ(second.width, 720);
    const bool ice = name == "ice";
    const zctest::RgbImage::Pixel background = ice ? lightRed : red;
    for (const zctest::RgbImage* shot : {&first, &second}) EXPECT_EQ(shot->At(7, y), background);
    std::set<bool> lit;
    for (const zctest::RgbImage* shot : {&first, &second}) {
      lit.insert(shot->At(0, y) == grey);
      EXPECT_TRUE(shot->At(0, y) == grey || shot->At(0, y) == background);
    }
    EXPECT_EQ(lit, ice ? std::set<bool>{true} : (std::set<bool>{false, true}));
  }
}

}  // namespace
