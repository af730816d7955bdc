// The DAC: 256 colour registers of three 6-bit levels, reached through the
// read index (3C7h), write index (3C8h) and data port (3C9h). Each data
// access moves to the next component; after blue the index advances, so a
// program can stream a whole palette after one index write.
#pragma once

#include <array>
#include <cstdint>

#include "platform/vga/video_modes.h"

namespace platform {

struct DacColor {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend constexpr bool operator==(DacColor, DacColor) = default;
};

class Dac {
 public:
  // Port behaviour.
  void SetReadIndex(uint8_t index);                             // 3C7h write
  void SetWriteIndex(uint8_t index);                            // 3C8h write
  uint8_t WriteIndex() const { return writeIndex_; }            // 3C8h read
  uint8_t State() const { return lastWasRead_ ? 0x03 : 0x00; }  // 3C7h read
  void WriteData(uint8_t value);                                // 3C9h write
  uint8_t ReadData();                                           // 3C9h read
  uint8_t PixelMask() const { return pixelMask_; }              // 3C6h
  void SetPixelMask(uint8_t mask) { pixelMask_ = mask; }

  // Direct access for the BIOS and the renderer.
  const std::array<DacColor, 256>& Colors() const { return colors_; }
  DacColor Color(int index) const { return colors_[index & 0xFF]; }
  void SetColor(int index, DacColor color);
  void LoadDefault(DacTable table);
  // Counts every change of a colour register, so a renderer can cache the
  // colours it derived from them.
  uint32_t Generation() const { return generation_; }

 private:
  std::array<DacColor, 256> colors_{};
  uint8_t readIndex_ = 0;
  uint8_t writeIndex_ = 0;
  uint8_t readComponent_ = 0;
  uint8_t writeComponent_ = 0;
  uint32_t pending_ = 0;  // the levels written so far, red in the low byte
  uint8_t pixelMask_ = 0xFF;
  bool lastWasRead_ = false;
  uint32_t generation_ = 0;
};

// The default contents of the 256 registers for a mode's DAC table.
std::array<DacColor, 256> DefaultDacColors(DacTable table);

}  // namespace platform
