// The palette entries of a 512-glyph page with bright backgrounds: each
// attribute the page holds must show its own colours through the entry its
// foreground is fixed to and the entry its background is moved to.
#include "textart/two_set_colours.h"

#include <gtest/gtest.h>

#include <vector>

namespace zirconia {
namespace {

// Colours told apart by their red level alone.
std::array<DeviceColour, 16> Colours() {
  std::array<DeviceColour, 16> colours{};
  for (uint8_t i = 0; i < 16; ++i) colours[i] = DeviceColour{static_cast<uint8_t>(i * 4), 0, 0};
  return colours;
}

TEST(TwoSetColours, EveryAttributeShowsItsColoursWhileTheEntriesLast) {
  struct Case {
    const char* what;
    std::vector<uint8_t> attributes;
    bool identity;  // no attribute needs rewriting
  };
  const Case cases[] = {
      {"first set only, bright backgrounds", {0x07, 0xF1, 0x9C & 0xF7}, true},
      // Second-set foreground 4 holds entry 12, so background 12 moves.
      {"second-set foreground against its bright twin", {0x07, 0x0C, 0xC1}, false},
      {"all eight second-set colours, a few bright backgrounds",
       {0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x90, 0xE8},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::bitset<256> used;
    for (uint8_t a : c.attributes) used.set(a);
    const TwoSetColours plan = PlanTwoSetColours(used, Colours());
    bool identity = true;
    for (uint8_t a : c.attributes) {
      const uint8_t now = plan.attribute[a];
      identity = identity && now == a;
      // The foreground nibble, which picks the glyph set, never changes.
      EXPECT_EQ(now & 0x0F, a & 0x0F) << int(a);
      EXPECT_EQ(plan.entryColour[now & 0x0F], a & 0x07) << int(a);
      EXPECT_EQ(plan.entryColour[now >> 4], a >> 4) << int(a);
    }
    EXPECT_EQ(identity, c.identity);
  }
}

TEST(TwoSetColours, BackgroundsPastTheEntriesTakeTheNearestColour) {
  // Every foreground of both sets fills all sixteen entries with the eight
  // dark colours: a bright background can only be the nearest of them.
  std::bitset<256> used;
  for (int a = 0; a < 16; ++a) used.set(static_cast<std::size_t>(a));
  used.set(0x90);
  const TwoSetColours plan = PlanTwoSetColours(used, Colours());
  EXPECT_EQ(plan.entryColour[plan.attribute[0x90] >> 4], 7);
}

}  // namespace
}  // namespace zirconia
