// The BIOS keyboard: IRQ 1 routine, the BIOS data area's keyboard fields and
// INT 16h.
#include "platform/bios/keyboard_bios.h"

#include "platform/keyboard/keyboard_controller.h"
#include "platform/machine.h"

namespace platform {
namespace {

// BIOS data area (segment 0040h) offsets.
constexpr uint32_t kDataArea = 0x400;
constexpr uint16_t kShiftFlags1 = 0x17;
constexpr uint16_t kShiftFlags2 = 0x18;
constexpr uint16_t kBufferHead = 0x1A;
constexpr uint16_t kBufferTail = 0x1C;
constexpr uint16_t kBufferStart = 0x1E;
constexpr uint16_t kBufferEnd = 0x3E;  // one past the 16th word
constexpr uint16_t kBreakFlag = 0x71;
constexpr uint16_t kBufferStartPointer = 0x80;
constexpr uint16_t kBufferEndPointer = 0x82;
constexpr uint16_t kKeyboardStatus = 0x96;

// 0040:0017
constexpr uint8_t kRightShiftBit = 0x01;
constexpr uint8_t kLeftShiftBit = 0x02;
constexpr uint8_t kCtrlBit = 0x04;
constexpr uint8_t kAltBit = 0x08;
constexpr uint8_t kScrollLockBit = 0x10;
constexpr uint8_t kNumLockBit = 0x20;
constexpr uint8_t kCapsLockBit = 0x40;
constexpr uint8_t kInsertBit = 0x80;
// 0040:0018
constexpr uint8_t kLeftCtrlBit = 0x01;
constexpr uint8_t kLeftAltBit = 0x02;
constexpr uint8_t kScrollHeldBit = 0x10;
constexpr uint8_t kNumHeldBit = 0x20;
constexpr uint8_t kCapsHeldBit = 0x40;
constexpr uint8_t kInsertHeldBit = 0x80;
// 0040:0096
constexpr uint8_t kRightCtrlBit = 0x04;
constexpr uint8_t kRightAltBit = 0x08;
constexpr uint8_t kEnhancedKeyboardBit = 0x10;

constexpr uint8_t kBreakFlagBit = 0x80;

constexpr uint16_t kDataPort = 0x60;
constexpr uint16_t kSystemControlPort = 0x61;
constexpr uint16_t kPicCommandPort = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint8_t kAcknowledgeBit = 0x80;

constexpr uint16_t kZeroFlag = 0x0040;

// Make codes the handler treats specially.
constexpr uint8_t kLeftShiftMake = 0x2A;
constexpr uint8_t kRightShiftMake = 0x36;
constexpr uint8_t kCtrlMake = 0x1D;
constexpr uint8_t kAltMake = 0x38;
constexpr uint8_t kCapsLockMake = 0x3A;
constexpr uint8_t kNumLockMake = 0x45;
constexpr uint8_t kScrollLockMake = 0x46;  // after E0h: Ctrl-Break
constexpr uint8_t kInsertMake = 0x52;
constexpr uint8_t kDeleteMake = 0x53;

// RAII for the "blocked on the keyboard" flag the front ends watch.
class WaitingForKeyScope {
 public:
  explicit WaitingForKeyScope(Machine& machine) : machine_(machine) {
    machine_.SetWaitingForKey(true);
  }
  ~WaitingForKeyScope() { machine_.SetWaitingForKey(false); }
  WaitingForKeyScope(const WaitingForKeyScope&) = delete;
  WaitingForKeyScope& operator=(const WaitingForKeyScope&) = delete;

 private:
  Machine& machine_;
};

}  // namespace

KeyboardBios::KeyboardBios(Machine& machine) : machine_(machine) {
  WriteWord(kBufferHead, kBufferStart);
  WriteWord(kBufferTail, kBufferStart);
  WriteWord(kBufferStartPointer, kBufferStart);
  WriteWord(kBufferEndPointer, kBufferEnd);
  UpdateFlags();
  machine_.SetVector(0x09, machine_.InstallRoutine([this](Registers&) { Irq1(); }));
  machine_.SetVector(0x16, machine_.InstallRoutine([this](Registers& regs) { Int16(regs); }));
}

KeyboardBios::~KeyboardBios() = default;

uint16_t KeyboardBios::ReadWord(uint16_t offset) const {
  const uint8_t* ram = machine_.Ram() + kDataArea + offset;
  return static_cast<uint16_t>(ram[0] | ram[1] << 8);
}

void KeyboardBios::WriteWord(uint16_t offset, uint16_t value) {
  uint8_t* ram = machine_.Ram() + kDataArea + offset;
  ram[0] = value & 0xFF;
  ram[1] = value >> 8;
}

// --- IRQ 1 ---------------------------------------------------------------------

void KeyboardBios::Irq1() {
  HandleByte(machine_.PortIn(kDataPort));
  uint8_t control = machine_.PortIn(kSystemControlPort);
  machine_.PortOut(kSystemControlPort, control | kAcknowledgeBit);
  machine_.PortOut(kSystemControlPort, control);
  machine_.PortOut(kPicCommandPort, kEndOfInterrupt);
}

void KeyboardBios::HandleByte(uint8_t byte) {
  if (pauseBytesLeft_ > 0) {
    // The Pause key's sequence; the BIOS's pause state is not modelled.
    --pauseBytesLeft_;
    return;
  }
  if (byte == 0xE1) {
    pauseBytesLeft_ = 5;
    return;
  }
  if (byte == 0xE0) {
    afterE0_ = true;
    return;
  }
  const bool extended = afterE0_;
  afterE0_ = false;
  const bool down = (byte & 0x80) == 0;
  const uint8_t make = byte & 0x7F;
  LoadFlags();

  switch (make) {
    case kLeftShiftMake:
    case kRightShiftMake:
      // After E0h these are the shifts a keyboard fakes around grey keys.
      if (!extended) (make == kLeftShiftMake ? leftShift_ : rightShift_) = down;
      UpdateFlags();
      return;
    case kCtrlMake:
      (extended ? rightCtrl_ : leftCtrl_) = down;
      UpdateFlags();
      return;
    case kAltMake:
      (extended ? rightAlt_ : leftAlt_) = down;
      UpdateFlags();
      return;
    case kCapsLockMake:
      if (down && !capsHeld_) state_.capsLock = !state_.capsLock;
      capsHeld_ = down;
      UpdateFlags();
      return;
    case kNumLockMake:
      if (down && !numHeld_) state_.numLock = !state_.numLock;
      numHeld_ = down;
      UpdateFlags();
      return;
    case kScrollLockMake:
      if (extended || state_.ctrl) {
        if (down) HandleBreakKey();
        return;
      }
      if (down && !scrollHeld_) scrollLock_ = !scrollLock_;
      scrollHeld_ = down;
      UpdateFlags();
      return;
    default:
      break;
  }
  if (!down) {
    if (make == kInsertMake) {
      insertHeld_ = false;
      UpdateFlags();
    }
    return;
  }
  if (make == kDeleteMake && state_.ctrl && state_.alt) return;  // no reboot here

  uint16_t word = TranslateKey(make, extended, state_);
  if (make == kInsertMake && (word >> 8) == kInsertMake && (word & 0xFF) != '0') {
    // Insert (not the keypad digit 0) toggles the insert state.
    if (!insertHeld_) insert_ = !insert_;
    insertHeld_ = true;
    UpdateFlags();
  }
  if (word != 0) Store(word);
}

void KeyboardBios::HandleBreakKey() {
  machine_.Ram()[kDataArea + kBreakFlag] |= kBreakFlagBit;
  WriteWord(kBufferHead, kBufferStart);
  WriteWord(kBufferTail, kBufferStart);
  Store(0x0000);
  Registers regs;
  machine_.CallInterrupt(0x1B, regs);
}

// The shift, lock and held-key state lives in the data area, where a program
// that had vector 9 to itself may have set it to the keys down when it gave
// the vector back. The combined Ctrl and Alt bits of 0040:0017 rule: clear,
// neither side is down; set with no side named, the left one is.
void KeyboardBios::LoadFlags() {
  const uint8_t* area = machine_.Ram() + kDataArea;
  const uint8_t flags1 = area[kShiftFlags1];
  const uint8_t flags2 = area[kShiftFlags2];
  const uint8_t status = area[kKeyboardStatus];
  rightShift_ = (flags1 & kRightShiftBit) != 0;
  leftShift_ = (flags1 & kLeftShiftBit) != 0;
  const bool ctrl = (flags1 & kCtrlBit) != 0;
  rightCtrl_ = ctrl && (status & kRightCtrlBit) != 0;
  leftCtrl_ = ctrl && ((flags2 & kLeftCtrlBit) != 0 || !rightCtrl_);
  const bool alt = (flags1 & kAltBit) != 0;
  rightAlt_ = alt && (status & kRightAltBit) != 0;
  leftAlt_ = alt && ((flags2 & kLeftAltBit) != 0 || !rightAlt_);
  scrollLock_ = (flags1 & kScrollLockBit) != 0;
  state_.numLock = (flags1 & kNumLockBit) != 0;
  state_.capsLock = (flags1 & kCapsLockBit) != 0;
  insert_ = (flags1 & kInsertBit) != 0;
  scrollHeld_ = (flags2 & kScrollHeldBit) != 0;
  numHeld_ = (flags2 & kNumHeldBit) != 0;
  capsHeld_ = (flags2 & kCapsHeldBit) != 0;
  insertHeld_ = (flags2 & kInsertHeldBit) != 0;
  UpdateFlags();
}

void KeyboardBios::UpdateFlags() {
  state_.shift = leftShift_ || rightShift_;
  state_.ctrl = leftCtrl_ || rightCtrl_;
  state_.alt = leftAlt_ || rightAlt_;
  uint8_t flags1 = 0;
  if (rightShift_) flags1 |= kRightShiftBit;
  if (leftShift_) flags1 |= kLeftShiftBit;
  if (state_.ctrl) flags1 |= kCtrlBit;
  if (state_.alt) flags1 |= kAltBit;
  if (scrollLock_) flags1 |= kScrollLockBit;
  if (state_.numLock) flags1 |= kNumLockBit;
  if (state_.capsLock) flags1 |= kCapsLockBit;
  if (insert_) flags1 |= kInsertBit;
  uint8_t flags2 = 0;
  if (leftCtrl_) flags2 |= kLeftCtrlBit;
  if (leftAlt_) flags2 |= kLeftAltBit;
  if (scrollHeld_) flags2 |= kScrollHeldBit;
  if (numHeld_) flags2 |= kNumHeldBit;
  if (capsHeld_) flags2 |= kCapsHeldBit;
  if (insertHeld_) flags2 |= kInsertHeldBit;
  uint8_t status = kEnhancedKeyboardBit;
  if (rightCtrl_) status |= kRightCtrlBit;
  if (rightAlt_) status |= kRightAltBit;
  uint8_t* area = machine_.Ram() + kDataArea;
  area[kShiftFlags1] = flags1;
  area[kShiftFlags2] = flags2;
  area[kKeyboardStatus] = status;
}

// --- The buffer --------------------------------------------------------------------

bool KeyboardBios::Store(uint16_t word) {
  uint16_t tail = ReadWord(kBufferTail);
  uint16_t next = static_cast<uint16_t>(tail + 2);
  if (next >= kBufferEnd) next = kBufferStart;
  if (next == ReadWord(kBufferHead)) return false;  // full: the key is lost
  WriteWord(tail, word);
  WriteWord(kBufferTail, next);
  return true;
}

bool KeyboardBios::Peek(uint16_t& word) const {
  uint16_t head = ReadWord(kBufferHead);
  if (head == ReadWord(kBufferTail)) return false;
  word = ReadWord(head);
  return true;
}

bool KeyboardBios::HasKey() const {
  uint16_t word = 0;
  return Peek(word);
}

uint16_t KeyboardBios::Take() {
  uint16_t head = ReadWord(kBufferHead);
  uint16_t word = ReadWord(head);
  uint16_t next = static_cast<uint16_t>(head + 2);
  if (next >= kBufferEnd) next = kBufferStart;
  WriteWord(kBufferHead, next);
  return word;
}

void KeyboardBios::WaitForKey() {
  while (!HasKey()) {
    WaitingForKeyScope waiting(machine_);
    machine_.WaitForInput();
  }
}

// --- INT 16h -------------------------------------------------------------------------

void KeyboardBios::Int16(Registers& regs) {
  // The service runs with interrupts enabled, so keys keep arriving while it
  // waits; the caller's flag comes back with the return.
  machine_.SetInterruptsEnabled(true);
  uint16_t word = 0;
  switch (regs.ah()) {
    case 0x00:
    case 0x10:
      WaitForKey();
      word = Take();
      regs.ax = regs.ah() == 0x00 ? ToCompatibleKey(word) : word;
      break;
    case 0x01:
    case 0x11:
      if (Peek(word)) {
        regs.flags &= static_cast<uint16_t>(~kZeroFlag);
        regs.ax = regs.ah() == 0x01 ? ToCompatibleKey(word) : word;
      } else {
        regs.flags |= kZeroFlag;
      }
      break;
    case 0x02:
      regs.set_al(machine_.Ram()[kDataArea + kShiftFlags1]);
      break;
    case 0x12: {
      LoadFlags();
      uint8_t high = 0;
      if (leftCtrl_) high |= 0x01;
      if (leftAlt_) high |= 0x02;
      if (rightCtrl_) high |= 0x04;
      if (rightAlt_) high |= 0x08;
      if (scrollHeld_) high |= 0x10;
      if (numHeld_) high |= 0x20;
      if (capsHeld_) high |= 0x40;
      regs.set_al(machine_.Ram()[kDataArea + kShiftFlags1]);
      regs.set_ah(high);
      break;
    }
    case 0x03:
      if (regs.al() == 0x05) {
        typematicDelay_ = regs.bh() & 0x03;
        typematicRate_ = regs.bl() & 0x1F;
        machine_.keyboard().SetTypematic(typematicDelay_, typematicRate_);
      }
      break;
    case 0x05:
      regs.set_al(Store(regs.cx) ? 0x00 : 0x01);
      break;
    default:
      break;
  }
}

}  // namespace platform
