// The sequencer: index at 3C4h, data at 3C5h. The clocking mode (register
// 1) chooses 8- or 9-dot character cells in text modes; the map mask
// (register 2) chooses which planes a write through the A000h window reaches.
#pragma once

#include <cstdint>

#include "platform/vga/indexed_registers.h"

namespace platform {

class Sequencer : public IndexedRegisters<5, 0x07> {
 public:
  static constexpr uint8_t kClockingMode = 0x01;  // bit 0: 8-dot cells
  static constexpr uint8_t kMapMask = 0x02;
  static constexpr uint8_t kMemoryMode = 0x04;

  uint8_t MapMask() const { return registers_[kMapMask] & 0x0F; }
  int CharacterDots() const { return (registers_[kClockingMode] & 0x01) ? 8 : 9; }
};

}  // namespace platform
