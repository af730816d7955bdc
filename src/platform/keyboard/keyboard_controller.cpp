// The keyboard controller's byte queue, ports 60h/61h and IRQ 1.
#include "platform/keyboard/keyboard_controller.h"

#include "platform/keyboard/scan_codes.h"
#include "platform/machine.h"

namespace platform {
namespace {

constexpr uint16_t kDataPort = 0x60;
constexpr uint16_t kSystemControlPort = 0x61;
constexpr int kKeyboardIrq = 1;

constexpr uint8_t kExtendedPrefix = 0xE0;
constexpr uint8_t kBreakBit = 0x80;
// Bounded so that a stuck front end cannot grow the queue without end; a
// real controller holds far less and drops the rest too.
constexpr std::size_t kQueueLimit = 256;

}  // namespace

KeyboardController::KeyboardController(Machine& machine) : machine_(machine) {
  machine_.RegisterPort(kDataPort, PortHandler{[this] { return ReadData(); }, nullptr});
  machine_.RegisterPort(kSystemControlPort,
                        PortHandler{[this] { return systemControl_; },
                                    [this](uint8_t value) { systemControl_ = value; }});
}

KeyboardController::~KeyboardController() = default;

void KeyboardController::KeyEvent(HostKey key, bool down) {
  if (key == HostKey::LeftCtrl) leftCtrlDown_ = down;
  if (key == HostKey::RightCtrl) rightCtrlDown_ = down;

  if (key == HostKey::Pause) {
    if (!down) return;  // the key sends its whole sequence on the make
    if (leftCtrlDown_ || rightCtrlDown_) {
      // Ctrl-Break.
      for (uint8_t byte : {0xE0, 0x46, 0xE0, 0xC6}) Send(byte);
    } else {
      for (uint8_t byte : {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}) Send(byte);
    }
    return;
  }
  if (key == HostKey::PrintScreen) {
    if (down) {
      for (uint8_t byte : {0xE0, 0x2A, 0xE0, 0x37}) Send(byte);
    } else {
      for (uint8_t byte : {0xE0, 0xB7, 0xE0, 0xAA}) Send(byte);
    }
    return;
  }

  ScanCode code = ScanCodeOf(key);
  if (code.make == 0) return;
  if (code.extended) Send(kExtendedPrefix);
  Send(down ? code.make : static_cast<uint8_t>(code.make | kBreakBit));
}

void KeyboardController::Send(uint8_t byte) {
  if (queue_.size() >= kQueueLimit) return;
  queue_.push_back(byte);
  if (!outputFull_) LoadNext();
}

void KeyboardController::LoadNext() {
  if (queue_.empty()) return;
  output_ = queue_.front();
  queue_.pop_front();
  outputFull_ = true;
  machine_.RequestIrq(kKeyboardIrq);
}

uint8_t KeyboardController::ReadData() {
  uint8_t byte = output_;
  outputFull_ = false;
  LoadNext();
  return byte;
}

}  // namespace platform
