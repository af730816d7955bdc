// The adapter's ROM character sets: CP437 in 8x16 cells (the text modes'
// 25-row font), 8x14 cells (the EGA's, loaded on request) and 8x8 cells (the 50-row font and the
// graphics modes' font). Each character is its scan lines top first, one byte each, bit 7 the
// leftmost dot. The tables are copied at build time out of an installed VGA
// BIOS image (see tools/font_convert.cpp) and compiled in; nothing is read
// at run time.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

constexpr int kFontCharacters = 256;
extern const std::array<uint8_t, kFontCharacters * 16> kRomFont8x16;
extern const std::array<uint8_t, kFontCharacters * 14> kRomFont8x14;
extern const std::array<uint8_t, kFontCharacters * 8> kRomFont8x8;

}  // namespace platform
