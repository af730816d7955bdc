// Attribute controller writes through the index/data flip-flop.
#include "platform/vga/attribute_controller.h"

namespace platform {

void AttributeController::Write(uint8_t value) {
  if (expectIndex_) {
    index_ = value & 0x1F;
    videoEnabled_ = value & 0x20;
    ++generation_;
  } else {
    SetRegister(index_, value);
  }
  expectIndex_ = !expectIndex_;
}

void AttributeController::SetRegister(uint8_t index, uint8_t value) {
  if (index >= kRegisterCount) return;
  registers_[index] = index < 16 ? value & 0x3F : value;
  ++generation_;
}

void AttributeController::Load(const std::array<uint8_t, 16>& palette, uint8_t modeControl,
                               uint8_t planeEnable) {
  for (int i = 0; i < 16; ++i) registers_[i] = palette[i] & 0x3F;
  registers_[kModeControl] = modeControl;
  registers_[kOverscan] = 0;
  registers_[kColorPlaneEnable] = planeEnable;
  // Text modes start at a shift of none: 8 in 9-dot terms (see PixelShift).
  registers_[kPanning] = (modeControl & 0x01) ? 0x00 : 0x08;
  registers_[kColorSelect] = 0;
  videoEnabled_ = true;
  expectIndex_ = true;
  ++generation_;
}

}  // namespace platform
