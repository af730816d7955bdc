// A register file behind an index port and a data port, as the sequencer,
// the graphics controller and the CRT controller have: a write to the index
// port picks a register (the index masked to the bits the port decodes),
// the data port reads or writes it. Indices past the file read FFh through
// the data port and ignore writes.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

template <int Count, uint8_t IndexMask>
class IndexedRegisters {
 public:
  static constexpr int kRegisterCount = Count;

  void SetIndex(uint8_t index) { index_ = index & IndexMask; }
  uint8_t Index() const { return index_; }
  uint8_t ReadData() const { return index_ < Count ? registers_[index_] : 0xFF; }
  void WriteData(uint8_t value) { SetRegister(index_, value); }

  uint8_t Register(uint8_t index) const { return index < Count ? registers_[index] : 0; }
  void SetRegister(uint8_t index, uint8_t value) {
    if (index < Count) registers_[index] = value;
  }
  void Load(const std::array<uint8_t, Count>& values) { registers_ = values; }

 protected:
  std::array<uint8_t, Count> registers_{};

 private:
  uint8_t index_ = 0;
};

}  // namespace platform
