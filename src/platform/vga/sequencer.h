// The sequencer: index at 3C4h, data at 3C5h. The clocking mode (register
// 1) chooses 8- or 9-dot character cells in text modes; the map mask
// (register 2) chooses which planes a write through the A000h window
// reaches; the character map select (register 3) chooses the font blocks
// of text modes: map A (bits 5, 3-2) for characters whose attribute has
// bit 3 set, map B (bits 4, 1-0) for the others.
#pragma once

#include <cstdint>

#include "platform/vga/indexed_registers.h"

namespace platform {

class Sequencer : public IndexedRegisters<5, 0x07> {
 public:
  static constexpr uint8_t kClockingMode = 0x01;  // bit 0: 8-dot cells
  static constexpr uint8_t kMapMask = 0x02;
  static constexpr uint8_t kCharacterMapSelect = 0x03;
  static constexpr uint8_t kMemoryMode = 0x04;

  uint8_t MapMask() const { return registers_[kMapMask] & 0x0F; }
  int CharacterDots() const { return (registers_[kClockingMode] & 0x01) ? 8 : 9; }
  int FontBlockA() const {
    uint8_t v = registers_[kCharacterMapSelect];
    return ((v >> 2) & 3) | ((v >> 3) & 4);
  }
  int FontBlockB() const {
    uint8_t v = registers_[kCharacterMapSelect];
    return (v & 3) | ((v >> 2) & 4);
  }
};

}  // namespace platform
