// The adapter's ROM character tables: a few glyphs dot for dot as the VGA
// ROM draws them, among them shapes that 8-dot re-drawings of the font get
// wrong ('M' and '0' seven dots wide, the double arrow 1Dh, Phi) and the 8x8
// set's '2' and ';'.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fonts/rom_fonts.h"

namespace {

// One string of '#' and '.' per scan line, bit 7 the leftmost dot.
std::vector<std::string> Glyph(const uint8_t* rows, int height) {
  std::vector<std::string> lines;
  for (int r = 0; r < height; ++r) {
    std::string line;
    for (int dot = 0; dot < 8; ++dot) line += (rows[r] & (0x80 >> dot)) ? '#' : '.';
    lines.push_back(line);
  }
  return lines;
}

TEST(RomFont, SixteenLineGlyphsAreTheVgaRoms) {
  struct Case {
    uint8_t code;
    std::vector<std::string> lines;
  };
  const std::string blank = "........";
  const Case kCases[] = {
      {'M',
       {blank, blank, "##...##.", "###.###.", "#######.", "#######.", "##.#.##.", "##...##.",
        "##...##.", "##...##.", "##...##.", "##...##.", blank, blank, blank, blank}},
      {'0',
       {blank, blank, "..###...", ".##.##..", "##...##.", "##...##.", "##.#.##.", "##.#.##.",
        "##...##.", "##...##.", ".##.##..", "..###...", blank, blank, blank, blank}},
      {0x1D,
       {blank, blank, blank, blank, blank, "..#.#...", ".##.##..", "#######.", ".##.##..",
        "..#.#...", blank, blank, blank, blank, blank, blank}},
      {0xE8,
       {blank, blank, blank, ".######.", "...##...", "..####..", ".##..##.", ".##..##.", ".##..##.",
        "..####..", "...##...", ".######.", blank, blank, blank, blank}},
      {0xDB, std::vector<std::string>(16, "########")},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(Glyph(&platform::kRomFont8x16[c.code * 16], 16), c.lines) << int{c.code};
}

TEST(RomFont, EightLineGlyphsAreTheVgaRoms) {
  struct Case {
    uint8_t code;
    std::vector<std::string> lines;
  };
  const Case kCases[] = {
      {'2',
       {".####...", "##..##..", "....##..", "..###...", ".##.....", "##..##..", "######..",
        "........"}},
      {';',
       {"........", "..##....", "..##....", "........", "........", "..##....", "..##....",
        ".##....."}},
      {0x01,
       {".######.", "#......#", "#.#..#.#", "#......#", "#.####.#", "#..##..#", "#......#",
        ".######."}},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(Glyph(&platform::kRomFont8x8[c.code * 8], 8), c.lines) << int{c.code};
}

}  // namespace
