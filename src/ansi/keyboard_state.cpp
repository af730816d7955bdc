// The keyboard-state handler and its installation on vector 9.
#include "ansi/keyboard_state.h"

namespace zirconia {
namespace {

constexpr uint8_t kKeyboardVector = 9;
constexpr uint16_t kKeyboardDataPort = 0x60;
constexpr uint16_t kSystemControlPort = 0x61;
constexpr uint16_t kPicCommandPort = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint8_t kBreakBit = 0x80;
constexpr uint8_t kAcknowledgeBit = 0x80;  // port 61h: pulse to free the controller

struct KeyboardStateModule {
  KeyStateTable keyState{};
  platform::FarPtr savedKeyboardVector;
};
KeyboardStateModule module;

}  // namespace

KeyStateTable& KeyState() {
  return module.keyState;
}
platform::FarPtr SavedKeyboardVector() {
  return module.savedKeyboardVector;
}

void InitKeyboardStateModule() {
  module = KeyboardStateModule{};
}

void SetTypematic(uint8_t delay, uint8_t rate) {
  platform::Registers regs;
  regs.ax = 0x0305;
  regs.set_bh(delay);
  regs.set_bl(rate);
  platform::Interrupt(0x16, regs);
}

void InstallKeyboardHandler() {
  SetTypematic(0, 0);
  module.savedKeyboardVector = platform::GetInterruptVector(kKeyboardVector);
  platform::SetInterruptVector(kKeyboardVector, platform::RoutineAddress(KeyboardHandler));
}

void RemoveKeyboardHandler() {
  platform::SetInterruptVector(kKeyboardVector, module.savedKeyboardVector);
}

void KeyboardHandler() {
  const uint8_t code = platform::PortIn(kKeyboardDataPort);
  // A break code (E0h included) clears its key; a make code sets it.
  if (code & kBreakBit) {
    module.keyState[code & 0x7F] = 0;
  } else {
    module.keyState[code] = 1;
  }
  const uint8_t control = platform::PortIn(kSystemControlPort);
  platform::PortOut(kSystemControlPort, control | kAcknowledgeBit);
  platform::PortOut(kSystemControlPort, control);
  platform::PortOut(kPicCommandPort, kEndOfInterrupt);
}

}  // namespace zirconia
