// The mouse driver's INT 33h functions; see mouse_driver.h.
#include "platform/mouse_driver.h"

#include <algorithm>

#include "platform/machine.h"
#include "platform/vga/vga.h"
#include "platform/vga/video_modes.h"

namespace platform {
namespace {

// Driver version 8.20.
constexpr uint8_t kMajorVersion = 0x08;
constexpr uint8_t kMinorVersion = 0x20;
constexpr uint16_t kWheelSignature = 0x574D;  // "WM"
constexpr int kTextUnit = 8;                  // virtual units a text cell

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

uint16_t Clamped16(int value) {
  return static_cast<uint16_t>(std::clamp(value, -32768, 32767));
}

}  // namespace

MouseDriver::MouseDriver(Machine& machine) : machine_(machine) {
  if (machine_.config().mouse)
    machine_.SetVector(0x33, machine_.InstallRoutine([this](Registers& regs) { Int33(regs); }));
}

MouseDriver::~MouseDriver() = default;

int MouseDriver::Width() const {
  const Vga& vga = machine_.vga();
  if (vga.Mode().IsText()) return vga.TextColumns() * kTextUnit;
  return std::max<int>(1, vga.Mode().width);
}

int MouseDriver::Height() const {
  const Vga& vga = machine_.vga();
  if (vga.Mode().IsText()) return vga.TextRows() * kTextUnit;
  return std::max<int>(1, vga.Mode().height);
}

void MouseDriver::MoveTo(int x, int y) {
  x = std::clamp(x, 0, Width() - 1);
  y = std::clamp(y, 0, Height() - 1);
  mickeysX_ += x - x_;
  mickeysY_ += y - y_;
  x_ = x;
  y_ = y;
}

void MouseDriver::Button(MouseButton button, bool down) {
  const auto index = static_cast<std::size_t>(button);
  const auto bit = static_cast<uint8_t>(1u << index);
  if (down == ((buttons_ & bit) != 0)) return;
  ButtonCounts& counts = counts_[index];
  if (down) {
    buttons_ |= bit;
    counts.presses = static_cast<uint16_t>(std::min(counts.presses + 1, 0xFFFF));
    counts.pressX = x_;
    counts.pressY = y_;
  } else {
    buttons_ &= static_cast<uint8_t>(~bit);
    counts.releases = static_cast<uint16_t>(std::min(counts.releases + 1, 0xFFFF));
    counts.releaseX = x_;
    counts.releaseY = y_;
  }
}

void MouseDriver::Wheel(int notches) {
  wheel_ = std::clamp(wheel_ + notches, -128, 127);
}

void MouseDriver::Reset() {
  buttons_ = 0;
  mickeysX_ = mickeysY_ = 0;
  wheel_ = 0;
  counts_ = {};
}

void MouseDriver::Int33(Registers& regs) {
  const MachineConfig& config = machine_.config();
  switch (regs.ax) {
    case 0x0000:
      Reset();
      regs.ax = 0xFFFF;
      regs.bx = config.mouseButtons;
      break;
    case 0x0003:
      regs.set_bl(buttons_);
      regs.set_bh(static_cast<uint8_t>(static_cast<int8_t>(wheel_)));
      wheel_ = 0;
      regs.cx = static_cast<uint16_t>(x_);
      regs.dx = static_cast<uint16_t>(y_);
      break;
    case 0x0005:
    case 0x0006: {
      if (regs.bx > 2) break;
      ButtonCounts& counts = counts_[regs.bx];
      const bool presses = regs.ax == 0x0005;
      regs.ax = buttons_;
      regs.bx = presses ? counts.presses : counts.releases;
      regs.cx = static_cast<uint16_t>(presses ? counts.pressX : counts.releaseX);
      regs.dx = static_cast<uint16_t>(presses ? counts.pressY : counts.releaseY);
      (presses ? counts.presses : counts.releases) = 0;
      break;
    }
    case 0x000B:
      regs.cx = Clamped16(mickeysX_);
      regs.dx = Clamped16(mickeysY_);
      mickeysX_ = mickeysY_ = 0;
      break;
    case 0x0011:
      regs.ax = kWheelSignature;
      regs.cx = 0x0001;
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
