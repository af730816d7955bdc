// The CRT controller: index at 3D4h, data at 3D5h. The registers the
// display reads are named here; the others are kept so a program reads back
// what it wrote.
#pragma once

#include <cstdint>

#include "platform/vga/indexed_registers.h"

namespace platform {

class Crtc : public IndexedRegisters<0x19, 0x1F> {
 public:
  // Register indices.
  static constexpr uint8_t kOverflow = 0x07;       // bit 4: line compare bit 8
  static constexpr uint8_t kPresetRowScan = 0x08;  // bits 0-4: first scan line shown
  static constexpr uint8_t kMaxScanLine = 0x09;    // bits 0-4: cell height - 1, bit 6:
                                                   // line compare bit 9
  static constexpr uint8_t kCursorStart = 0x0A;    // bits 0-4 line, bit 5 cursor off
  static constexpr uint8_t kCursorEnd = 0x0B;      // bits 0-4 line
  static constexpr uint8_t kStartHigh = 0x0C;      // display start, in character cells
  static constexpr uint8_t kStartLow = 0x0D;
  static constexpr uint8_t kCursorHigh = 0x0E;  // cursor location, in character cells
  static constexpr uint8_t kCursorLow = 0x0F;
  static constexpr uint8_t kVerticalDisplayEnd = 0x12;  // bits 0-7 of the last line shown
  static constexpr uint8_t kOffset = 0x13;              // row pitch: cells / 2 in text modes
  static constexpr uint8_t kUnderline = 0x14;           // bits 0-4: underline scan line (mono)
  static constexpr uint8_t kLineCompare = 0x18;         // bits 0-7 of the split screen's last line

  int PresetRowScan() const { return registers_[kPresetRowScan] & 0x1F; }
  int CellHeight() const { return (registers_[kMaxScanLine] & 0x1F) + 1; }
  int CursorStartLine() const { return registers_[kCursorStart] & 0x1F; }
  int CursorEndLine() const { return registers_[kCursorEnd] & 0x1F; }
  bool CursorDisabled() const { return registers_[kCursorStart] & 0x20; }
  uint16_t StartAddress() const {
    return static_cast<uint16_t>(registers_[kStartHigh] << 8 | registers_[kStartLow]);
  }
  uint16_t CursorLocation() const {
    return static_cast<uint16_t>(registers_[kCursorHigh] << 8 | registers_[kCursorLow]);
  }
  void SetCursorLocation(uint16_t cell) {
    registers_[kCursorHigh] = static_cast<uint8_t>(cell >> 8);
    registers_[kCursorLow] = static_cast<uint8_t>(cell);
  }
  int Offset() const { return registers_[kOffset]; }
  int UnderlineLine() const { return registers_[kUnderline] & 0x1F; }
  // Scan lines shown: the vertical display end + 1.
  int DisplayLines() const {
    return (registers_[kVerticalDisplayEnd] | (registers_[kOverflow] & 0x02) << 7 |
            (registers_[kOverflow] & 0x40) << 3) +
           1;
  }
  // The scan line after which the split screen begins (3FFh: none).
  int LineCompare() const {
    return registers_[kLineCompare] | (registers_[kOverflow] & 0x10) << 4 |
           (registers_[kMaxScanLine] & 0x40) << 3;
  }
};

}  // namespace platform
