// The attribute controller at 3C0h (index and data written alternately,
// the flip-flop reset by a read of the input status port) and 3C1h (data
// read). Its palette turns a 4-bit text colour or planar pixel into a DAC
// register number.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

class AttributeController {
 public:
  static constexpr int kRegisterCount = 0x15;
  static constexpr uint8_t kModeControl = 0x10;  // bit 0 graphics, 1 mono, 2 line graphics,
                                                 // 3 blink, 6 256-colour, 7 P5-4 select
  static constexpr uint8_t kOverscan = 0x11;
  static constexpr uint8_t kColorPlaneEnable = 0x12;
  static constexpr uint8_t kPanning = 0x13;
  static constexpr uint8_t kColorSelect = 0x14;

  // 3C0h write: index (bits 0-4, bit 5 = palette address source) or data.
  void Write(uint8_t value);
  uint8_t ReadIndex() const { return static_cast<uint8_t>(index_ | (videoEnabled_ ? 0x20 : 0)); }
  uint8_t ReadData() const { return index_ < kRegisterCount ? registers_[index_] : 0; }  // 3C1h
  void ResetFlipFlop() { expectIndex_ = true; }

  uint8_t Register(uint8_t index) const { return index < kRegisterCount ? registers_[index] : 0; }
  void SetRegister(uint8_t index, uint8_t value);
  // A mode set's palette, mode control and plane enable; video on.
  void Load(const std::array<uint8_t, 16>& palette, uint8_t modeControl, uint8_t planeEnable);

  // While the palette address source bit is clear the screen shows the
  // overscan colour only, as the hardware does while a program rewrites it.
  bool VideoEnabled() const { return videoEnabled_; }
  bool BlinkEnabled() const { return registers_[kModeControl] & 0x08; }
  bool LineGraphics() const { return registers_[kModeControl] & 0x04; }
  // Dots the text picture moves left by, from the horizontal pixel panning
  // register: with 9-dot cells 8 means none and 0-7 mean 1-8; with 8-dot
  // cells 0-7 (and 8-15 as their low three bits).
  int PixelShift(int dots) const { return PixelShiftOf(registers_[kPanning], dots); }
  static int PixelShiftOf(uint8_t panning, int dots) {
    int value = panning & 0x0F;
    if (dots == 9) return value >= 8 ? 0 : value + 1;
    return value & 7;
  }
  // The DAC register shown for a 4-bit colour (text colour or planar pixel).
  uint8_t DacIndex(uint8_t colour) const {
    uint8_t value = registers_[(colour & registers_[kColorPlaneEnable]) & 0x0F] & 0x3F;
    uint8_t select = registers_[kColorSelect];
    if (registers_[kModeControl] & 0x80) value = (value & 0x0F) | ((select & 0x03) << 4);
    return static_cast<uint8_t>(value | ((select & 0x0C) << 4));
  }
  uint32_t Generation() const { return generation_; }

 private:
  std::array<uint8_t, kRegisterCount> registers_{};
  uint8_t index_ = 0;
  bool expectIndex_ = true;
  bool videoEnabled_ = true;
  uint32_t generation_ = 0;
};

}  // namespace platform
