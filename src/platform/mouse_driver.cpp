// The mouse driver's INT 33h functions 0000h and 0024h.
#include "platform/mouse_driver.h"

#include "platform/machine.h"

namespace platform {
namespace {

// Driver version 8.20.
constexpr uint8_t kMajorVersion = 0x08;
constexpr uint8_t kMinorVersion = 0x20;

// The IRQ a driver reports for its mouse: 0 stands for a PS/2 mouse.
uint8_t IrqOfType(uint8_t type) {
  switch (type) {
    case 1:  // bus
    case 3:  // InPort
      return 5;
    case 2:  // serial, COM1
      return 4;
    default:
      return 0;
  }
}

}  // namespace

MouseDriver::MouseDriver(Machine& machine) : machine_(machine) {
  if (machine_.config().mouse)
    machine_.SetVector(0x33, machine_.InstallRoutine([this](Registers& regs) { Int33(regs); }));
}

MouseDriver::~MouseDriver() = default;

void MouseDriver::Int33(Registers& regs) {
  const MachineConfig& config = machine_.config();
  switch (regs.ax) {
    case 0x0000:
      regs.ax = 0xFFFF;
      regs.bx = config.mouseButtons;
      break;
    case 0x0024:
      regs.set_bh(kMajorVersion);
      regs.set_bl(kMinorVersion);
      regs.set_ch(config.mouseType);
      regs.set_cl(IrqOfType(config.mouseType));
      break;
    default:
      break;
  }
}

}  // namespace platform
