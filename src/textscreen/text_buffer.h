// Cell stores into the colour text buffer at B800h, addressed by a 16-bit
// byte offset within that segment as a real-mode program addresses it. The
// window holds 32 KB; offsets beyond it fall on the video BIOS ROM at C000h,
// where a store has no effect.
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace zirconia {

constexpr uint16_t kTextWindowBytes = 0x8000;
constexpr uint16_t kTextRowBytes = 160;

// Byte offset of 1-based (column, row) with the 80-cell pitch, in 16-bit
// segment arithmetic.
constexpr uint16_t CellOffset(uint16_t column, uint16_t row) {
  return static_cast<uint16_t>((row - 1) * kTextRowBytes + (column - 1) * 2);
}

inline void StoreCell(uint8_t* text, uint16_t offset, uint8_t character, uint8_t attribute) {
  if (offset < kTextWindowBytes - 1) {
    text[offset] = character;
    text[offset + 1] = attribute;
  } else if (offset == kTextWindowBytes - 1) {
    text[offset] = character;  // the attribute byte would fall on ROM
  }
}

}  // namespace zirconia
