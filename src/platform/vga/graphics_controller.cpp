// Planar reads and writes through the latches.
#include "platform/vga/graphics_controller.h"

namespace platform {

uint8_t GraphicsController::Read(const Planes& planes, uint16_t offset) {
  for (int p = 0; p < 4; ++p) latches_[p] = planes[p][offset];
  if (registers_[kMode] & 0x08) {
    // Read mode 1: a 1 for each pixel whose colour matches the compare
    // colour in the planes that "don't care" selects.
    uint8_t result = 0xFF;
    for (int p = 0; p < 4; ++p) {
      if (!(registers_[kColorDontCare] & (1 << p))) continue;
      uint8_t want = (registers_[kColorCompare] & (1 << p)) ? 0xFF : 0x00;
      result &= static_cast<uint8_t>(~(latches_[p] ^ want));
    }
    return result;
  }
  return latches_[registers_[kReadMapSelect] & 0x03];
}

void GraphicsController::Write(Planes& planes, uint16_t offset, uint8_t value, uint8_t mapMask) {
  const uint8_t writeMode = registers_[kMode] & 0x03;
  const int rotate = registers_[kDataRotate] & 0x07;
  const int function = (registers_[kDataRotate] >> 3) & 0x03;
  const uint8_t rotated = static_cast<uint8_t>((value >> rotate) | (value << ((8 - rotate) & 7)));
  uint8_t bitMask = registers_[kBitMask];
  if (writeMode == 3) bitMask &= rotated;

  for (int p = 0; p < 4; ++p) {
    if (!(mapMask & (1 << p))) continue;
    const uint8_t latch = latches_[p];
    if (writeMode == 1) {
      planes[p][offset] = latch;
      continue;
    }
    uint8_t data = 0;
    const uint8_t setReset = (registers_[kSetReset] & (1 << p)) ? 0xFF : 0x00;
    switch (writeMode) {
      case 0:
        data = (registers_[kEnableSetReset] & (1 << p)) ? setReset : rotated;
        break;
      case 2:
        data = (value & (1 << p)) ? 0xFF : 0x00;
        break;
      default:
        data = setReset;
        break;
    }
    switch (function) {
      case 1:
        data &= latch;
        break;
      case 2:
        data |= latch;
        break;
      case 3:
        data ^= latch;
        break;
      default:
        break;
    }
    planes[p][offset] = static_cast<uint8_t>((data & bitMask) | (latch & ~bitMask));
  }
}

}  // namespace platform
