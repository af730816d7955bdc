// The Graphics Controller (index 3CEh, data 3CFh) and the four latches: how
// a byte read or written through the A000h window in a planar mode reaches
// the four bit planes.
//
//   read:  every read loads the four latches from the planes at the offset;
//          read mode 0 returns the plane chosen by read map select (reg 4),
//          read mode 1 the colour-compare result (regs 2 and 7).
//   write: write mode 0 rotates the byte (reg 3) or takes set/reset (regs
//          0, 1), mode 1 writes the latches back, mode 2 spreads the low
//          four bits of the byte over the planes, mode 3 uses set/reset
//          masked by the rotated byte; the logical function (reg 3) combines
//          the result with the latches, the bit mask (reg 8) keeps latched
//          bits where it is 0, and the sequencer's map mask picks the planes.
#pragma once

#include <array>
#include <cstdint>

#include "platform/vga/indexed_registers.h"

namespace platform {

constexpr uint32_t kPlaneBytes = 0x10000;
using Planes = std::array<std::array<uint8_t, kPlaneBytes>, 4>;

class GraphicsController : public IndexedRegisters<9, 0x0F> {
 public:
  static constexpr uint8_t kSetReset = 0x00;
  static constexpr uint8_t kEnableSetReset = 0x01;
  static constexpr uint8_t kColorCompare = 0x02;
  static constexpr uint8_t kDataRotate = 0x03;  // bits 0-2 rotate, bits 3-4 function
  static constexpr uint8_t kReadMapSelect = 0x04;
  static constexpr uint8_t kMode = 0x05;  // bits 0-1 write mode, bit 3 read mode
  static constexpr uint8_t kMiscellaneous = 0x06;
  static constexpr uint8_t kColorDontCare = 0x07;
  static constexpr uint8_t kBitMask = 0x08;

  uint8_t Read(const Planes& planes, uint16_t offset);
  void Write(Planes& planes, uint16_t offset, uint8_t value, uint8_t mapMask);
  const std::array<uint8_t, 4>& Latches() const { return latches_; }

 private:
  std::array<uint8_t, 4> latches_{};
};

}  // namespace platform
