// CP437 to Unicode and UTF-8: the control-range glyphs, the line drawing
// block and the encoder's byte lengths.
#include "frontend/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Cp437, MapsTheGlyphsOfEachRange) {
  struct Case {
    uint8_t byte;
    char32_t glyph;
  };
  // Byte 0 is expected as a space, not U+0000, and 0xFF as the no-break space rather than a plain
  // one.
  constexpr Case kCases[] = {
      {0x00, U' '}, {0x01, U'☺'}, {0x0D, U'♪'}, {0x1F, U'▼'}, {0x20, U' '}, {0x41, U'A'},
      {0x7E, U'~'}, {0x7F, U'⌂'}, {0x80, U'Ç'}, {0x9E, U'₧'}, {0xB0, U'░'}, {0xC4, U'─'},
      {0xDB, U'█'}, {0xDF, U'▀'}, {0xE1, U'ß'}, {0xE6, U'µ'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  // The cast to int makes a failure print the byte's number, not a raw character.
  for (const Case& c : kCases) EXPECT_EQ(frontend::Cp437ToUnicode(c.byte), c.glyph) << int{c.byte};
}

TEST(Cp437, GivesEveryByteOtherThanBlanksItsOwnGlyph) {
  std::set<char32_t> glyphs;
  // An int counter, since a uint8_t would wrap before reaching 256.
  for (int byte = 1; byte < 256; ++byte) {
    if (byte == 0x20 || byte == 0xFF) continue;
    // insert().second is false when an earlier byte already gave this glyph.
    EXPECT_TRUE(glyphs.insert(frontend::Cp437ToUnicode(static_cast<uint8_t>(byte))).second)
        << "duplicate glyph for " << byte;
  }
}

TEST(Utf8, EncodesOneToFourBytes) {
  std::string out;
  frontend::AppendUtf8(U'A', out);
  frontend::AppendUtf8(U'é', out);
  frontend::AppendUtf8(U'█', out);
  frontend::AppendUtf8(U'\U0001F600', out);
  // One string collects 1+2+3+4 bytes; é, U+00E9, splits into 00011 and 101001, giving C3 A9.
  EXPECT_EQ(out, "A\xC3\xA9\xE2\x96\x88\xF0\x9F\x98\x80");
}

}  // namespace
