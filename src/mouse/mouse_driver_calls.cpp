// Mouse driver calls; see mouse_driver_calls.h.
#include "mouse/mouse_driver_calls.h"

namespace zirconia {
namespace {

constexpr uint8_t kMouseVector = 0x33;

}  // namespace

platform::Registers CallMouse(uint16_t function, uint16_t bx) {
  platform::Registers regs;
  regs.ax = function;
  regs.bx = bx;
  platform::Interrupt(kMouseVector, regs);
  return regs;
}

bool MouseDriverAnswers() {
  return !platform::GetInterruptVector(kMouseVector).IsNull() && CallMouse(0x0000).ax == 0xFFFF;
}

}  // namespace zirconia
