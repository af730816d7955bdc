// The sequencer: index at 3C4h, data at 3C5h. The map mask (register 2)
// chooses which planes a write through the A000h window reaches.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

class Sequencer {
 public:
  static constexpr int kRegisterCount = 5;
  static constexpr uint8_t kClockingMode = 0x01;  // bit 0: 8-dot cells
  static constexpr uint8_t kMapMask = 0x02;
  static constexpr uint8_t kMemoryMode = 0x04;

  void SetIndex(uint8_t index) { index_ = index & 0x07; }
  uint8_t Index() const { return index_; }
  uint8_t ReadData() const { return index_ < kRegisterCount ? registers_[index_] : 0xFF; }
  void WriteData(uint8_t value) {
    if (index_ < kRegisterCount) registers_[index_] = value;
  }
  void Load(const std::array<uint8_t, kRegisterCount>& values) { registers_ = values; }
  uint8_t Register(uint8_t index) const { return index < kRegisterCount ? registers_[index] : 0; }

  uint8_t MapMask() const { return registers_[kMapMask] & 0x0F; }

 private:
  std::array<uint8_t, kRegisterCount> registers_{};
  uint8_t index_ = 0;
};

}  // namespace platform
