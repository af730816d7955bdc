// 512 glyphs with bright backgrounds in text mode. The adapter picks the
// second glyph set by attribute bit 3, which is also bit 3 of the
// foreground's palette entry: a second-set glyph in colour c shows palette
// entry 8 + c, which must then hold colour c, while a bright background b
// shows entry b. So the sixteen palette entries are shared out by what the
// page uses: each foreground gets its entry in its set's half, and each
// background an entry that holds its colour (its own when free, else a free
// one, else the one holding the nearest colour); the page's attributes are
// rewritten to name those entries.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

#include "graphics/device_colour.h"

namespace zirconia {

struct TwoSetColours {
  std::array<uint8_t, 16> entryColour{};  // the colour (0-15) each palette entry shows
  std::array<uint8_t, 256> attribute{};   // each attribute of the page, rewritten
};

// `used` marks the attributes the page holds; `colours` are the page's
// sixteen colours, for the nearest where entries run out.
TwoSetColours PlanTwoSetColours(const std::bitset<256>& used,
                                const std::array<DeviceColour, 16>& colours);

}  // namespace zirconia
