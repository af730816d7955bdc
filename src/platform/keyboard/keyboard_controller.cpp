// The keyboard controller's byte queue, ports 60h/61h, IRQ 1 and the
// keyboard's typematic repeat.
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
// Repeats a keyboard keeps for a controller that was not listening.
constexpr int64_t kRepeatCatchUp = 8;

constexpr int64_t kNanosPerMilli = 1'000'000;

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

  // The repeat is set before any byte goes out: IRQ 1 may run a handler
  // that waits, and the host may then ask for the repeats due.
  if (down) {
    bool repeats = repeatEnabled_ && key != HostKey::Pause && ScanCodeOf(key).make != 0;
    repeatKey_ = repeats ? key : HostKey::None;
    nextRepeat_ = machine_.NowNanos() + TypematicDelayNanos(typematicDelay_);
    SendMake(key);
    return;
  }
  if (key == repeatKey_) repeatKey_ = HostKey::None;
  if (key == HostKey::Pause) return;  // the key sends its whole sequence on the make
  if (key == HostKey::PrintScreen) {
    for (uint8_t byte : {0xE0, 0xB7, 0xE0, 0xAA}) Send(byte);
    return;
  }
  ScanCode code = ScanCodeOf(key);
  if (code.make == 0) return;
  if (code.extended) Send(kExtendedPrefix);
  Send(static_cast<uint8_t>(code.make | kBreakBit));
}

void KeyboardController::SendMake(HostKey key) {
  if (key == HostKey::Pause) {
    if (leftCtrlDown_ || rightCtrlDown_) {
      // Ctrl-Break.
      for (uint8_t byte : {0xE0, 0x46, 0xE0, 0xC6}) Send(byte);
    } else {
      for (uint8_t byte : {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}) Send(byte);
    }
    return;
  }
  if (key == HostKey::PrintScreen) {
    for (uint8_t byte : {0xE0, 0x2A, 0xE0, 0x37}) Send(byte);
    return;
  }
  ScanCode code = ScanCodeOf(key);
  if (code.make == 0) return;
  if (code.extended) Send(kExtendedPrefix);
  Send(code.make);
}

void KeyboardController::SetTypematic(uint8_t delayCode, uint8_t rateCode) {
  typematicDelay_ = delayCode & 0x03;
  typematicRate_ = rateCode & 0x1F;
}

void KeyboardController::SetRepeatEnabled(bool enabled) {
  repeatEnabled_ = enabled;
  if (!enabled) repeatKey_ = HostKey::None;
}

int64_t KeyboardController::TypematicDelayNanos(uint8_t delayCode) {
  return (1 + (delayCode & 3)) * 250 * kNanosPerMilli;
}

int64_t KeyboardController::TypematicPeriodNanos(uint8_t rateCode) {
  int64_t a = rateCode & 7;
  int64_t b = (rateCode >> 3) & 3;
  return (8 + a) * (int64_t{1} << b) * 4170 * 1000;  // 4.17 ms steps
}

int64_t KeyboardController::NextRepeatNanos() const {
  return repeatKey_ == HostKey::None ? Machine::kNoDeviceEvent : nextRepeat_;
}

bool KeyboardController::RunRepeats(int64_t nowNanos) {
  if (repeatKey_ == HostKey::None || nowNanos < nextRepeat_) return false;
  const int64_t period = TypematicPeriodNanos(typematicRate_);
  int64_t late = (nowNanos - nextRepeat_) / period;
  if (late >= kRepeatCatchUp) nextRepeat_ += (late - kRepeatCatchUp + 1) * period;
  bool sent = false;
  // The time moves on before the bytes go out: IRQ 1 runs the program's
  // handler, which may wait and so come back here.
  while (repeatKey_ != HostKey::None && nextRepeat_ <= nowNanos) {
    nextRepeat_ += period;
    SendMake(repeatKey_);
    sent = true;
  }
  return sent;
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
