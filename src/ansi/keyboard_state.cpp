// The keyboard-state handler and its installation on vector 9.
#include "ansi/keyboard_state.h"

#include <array>

#include "run/run_bound.h"

namespace zirconia {
namespace {

constexpr uint8_t kKeyboardVector = 9;
constexpr uint16_t kKeyboardDataPort = 0x60;
constexpr uint16_t kSystemControlPort = 0x61;
constexpr uint16_t kPicCommandPort = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint8_t kBreakBit = 0x80;
constexpr uint8_t kAcknowledgeBit = 0x80;  // port 61h: pulse to free the controller
constexpr uint8_t kExtendedPrefix = 0xE0;

// The BIOS's shift state in its data area (segment 0040h): 0017h the
// combined flags, 0018h the left keys and the lock keys held, 0096h the
// right Ctrl and Alt.
constexpr platform::FarPtr kShiftFlags{0x17, 0x40};
constexpr platform::FarPtr kHeldFlags{0x18, 0x40};
constexpr platform::FarPtr kKeyboardStatus{0x96, 0x40};

// A key the BIOS keeps a flag for: its scan code, whether it comes after
// E0h, and its bit in each of the three flag bytes (0 where it has none).
struct FlaggedKey {
  uint8_t code;
  bool extended;
  uint8_t shiftBit;
  uint8_t heldBit;
  uint8_t statusBit;
};
constexpr std::array<FlaggedKey, 10> kFlaggedKeys = {{
    {0x36, false, 0x01, 0x00, 0x00},  // right Shift
    {0x2A, false, 0x02, 0x00, 0x00},  // left Shift
    {0x1D, false, 0x04, 0x01, 0x00},  // left Ctrl
    {0x1D, true, 0x04, 0x00, 0x04},   // right Ctrl
    {0x38, false, 0x08, 0x02, 0x00},  // left Alt
    {0x38, true, 0x08, 0x00, 0x08},   // right Alt
    {0x46, false, 0x00, 0x10, 0x00},  // Scroll Lock
    {0x45, false, 0x00, 0x20, 0x00},  // Num Lock
    {0x3A, false, 0x00, 0x40, 0x00},  // Caps Lock
    {0x52, false, 0x00, 0x80, 0x00},  // Insert
}};
// The bits of each byte that kFlaggedKeys set; the rest (the lock states,
// the pause state) stay as the BIOS left them.
constexpr uint8_t kShiftKeyBits = 0x0F;
constexpr uint8_t kHeldKeyBits = 0xF3;
constexpr uint8_t kStatusKeyBits = 0x0C;

struct KeyboardStateModule {
  KeyStateTable keyState{};
  KeyStateTable keyPresses{};
  platform::FarPtr savedKeyboardVector;
  // The keys of kFlaggedKeys held now, told apart by the E0h prefix so that
  // the BIOS gets its flags back as they are when the handler goes.
  std::array<bool, kFlaggedKeys.size()> flaggedDown{};
  bool afterPrefix = false;
};
RunBound<KeyboardStateModule> module;

bool FlagSet(const FlaggedKey& key) {
  return (key.heldBit != 0 && (platform::MemRead(kHeldFlags) & key.heldBit) != 0) ||
         (key.statusBit != 0 && (platform::MemRead(kKeyboardStatus) & key.statusBit) != 0) ||
         (key.heldBit == 0 && key.statusBit == 0 &&
          (platform::MemRead(kShiftFlags) & key.shiftBit) != 0);
}

// The flagged keys the BIOS saw down before the handler took over.
void TakeFlagsFromBios() {
  KeyboardStateModule& state = *module;
  for (std::size_t i = 0; i < kFlaggedKeys.size(); ++i)
    state.flaggedDown[i] = FlagSet(kFlaggedKeys[i]);
  state.afterPrefix = false;
}

void GiveFlagsToBios() {
  KeyboardStateModule& state = *module;
  uint8_t shift = platform::MemRead(kShiftFlags) & static_cast<uint8_t>(~kShiftKeyBits);
  uint8_t held = platform::MemRead(kHeldFlags) & static_cast<uint8_t>(~kHeldKeyBits);
  uint8_t status = platform::MemRead(kKeyboardStatus) & static_cast<uint8_t>(~kStatusKeyBits);
  for (std::size_t i = 0; i < kFlaggedKeys.size(); ++i) {
    if (!state.flaggedDown[i]) continue;
    shift |= kFlaggedKeys[i].shiftBit;
    held |= kFlaggedKeys[i].heldBit;
    status |= kFlaggedKeys[i].statusBit;
  }
  platform::MemWrite(kShiftFlags, shift);
  platform::MemWrite(kHeldFlags, held);
  platform::MemWrite(kKeyboardStatus, status);
}

// Keys other than the flagged ones (and entry 60h, which the E0h prefix
// clears) that are down now.
bool OtherKeyDown() {
  KeyboardStateModule& state = *module;
  for (std::size_t code = 1; code < state.keyState.size(); ++code) {
    if (!state.keyState[code] || code == (kExtendedPrefix & 0x7F)) continue;
    bool flagged = false;
    for (const FlaggedKey& key : kFlaggedKeys) flagged = flagged || key.code == code;
    if (!flagged) return true;
  }
  return false;
}

// The key that ends a view is usually still down: were the BIOS given the
// keyboard now, its typematic repeats would act on the screen after the
// view (Esc leaving the program, Enter opening the file again). So the
// handler keeps the keyboard until such keys are let go, for at most a while.
void WaitForKeysUp() {
  constexpr unsigned kStepMs = 10;
  constexpr unsigned kLongestWaitMs = 2000;
  for (unsigned waited = 0; waited < kLongestWaitMs && OtherKeyDown(); waited += kStepMs)
    platform::Pause(kStepMs);
}

void TrackFlaggedKey(KeyboardStateModule& state, uint8_t code) {
  if (code == kExtendedPrefix) {
    state.afterPrefix = true;
    return;
  }
  const bool extended = state.afterPrefix;
  state.afterPrefix = false;
  for (std::size_t i = 0; i < kFlaggedKeys.size(); ++i) {
    const FlaggedKey& key = kFlaggedKeys[i];
    if (key.code == (code & 0x7F) && key.extended == extended)
      state.flaggedDown[i] = (code & kBreakBit) == 0;
  }
}

}  // namespace

KeyStateTable& KeyState() {
  return module->keyState;
}

KeyStateTable TakeKeyPresses() {
  KeyboardStateModule& state = *module;
  platform::DisableInterrupts();
  const KeyStateTable presses = state.keyPresses;
  state.keyPresses.fill(0);
  platform::EnableInterrupts();
  return presses;
}
platform::FarPtr SavedKeyboardVector() {
  return module->savedKeyboardVector;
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
  platform::DisableInterrupts();
  TakeFlagsFromBios();
  module->savedKeyboardVector = platform::GetInterruptVector(kKeyboardVector);
  platform::SetInterruptVector(kKeyboardVector, platform::RoutineAddress(KeyboardHandler));
  platform::EnableInterrupts();
}

void RemoveKeyboardHandler() {
  WaitForKeysUp();
  platform::DisableInterrupts();
  GiveFlagsToBios();
  platform::SetInterruptVector(kKeyboardVector, module->savedKeyboardVector);
  platform::EnableInterrupts();
}

void DiscardTypeAhead() {
  while (platform::KeyWaiting()) platform::ReadKey();
}

void KeyboardHandler() {
  KeyboardStateModule& state = *module;
  const uint8_t code = platform::PortIn(kKeyboardDataPort);
  TrackFlaggedKey(state, code);
  // A break code (E0h included) clears its key; a make code sets it.
  if (code & kBreakBit) {
    state.keyState[code & 0x7F] = 0;
  } else {
    state.keyState[code] = 1;
    state.keyPresses[code] = 1;
  }
  const uint8_t control = platform::PortIn(kSystemControlPort);
  platform::PortOut(kSystemControlPort, control | kAcknowledgeBit);
  platform::PortOut(kSystemControlPort, control);
  platform::PortOut(kPicCommandPort, kEndOfInterrupt);
}

}  // namespace zirconia
