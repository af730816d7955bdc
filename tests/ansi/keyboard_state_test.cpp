// The keyboard-state handler on the emulated PC: key makes and breaks from
// the keyboard controller land in KeyState while it owns vector 9, and the
// BIOS gets its keys back once it is removed.
#include "ansi/keyboard_state.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/machine.h"
#include "platform/pc.h"
#include "support/machine_test.h"

namespace zirconia {
namespace {

using platform::HostKey;

class KeyboardStateTest : public zctest::MachineTest {
 protected:
  KeyboardStateTest() { biosVector_ = platform::GetInterruptVector(9); }

  void Press(HostKey key) { machine_.KeyEvent(key, true); }
  void Release(HostKey key) { machine_.KeyEvent(key, false); }

  platform::FarPtr biosVector_;
};

TEST_F(KeyboardStateTest, MakeAndBreakSetAndClearTheEntry) {
  InstallKeyboardHandler();
  EXPECT_EQ(SavedKeyboardVector(), biosVector_);
  EXPECT_EQ(platform::GetInterruptVector(9), platform::RoutineAddress(KeyboardHandler));

  Press(HostKey::Down);
  EXPECT_EQ(KeyState()[kScanDown], 1);
  Press(HostKey::Escape);  // a second key while the first is held
  EXPECT_EQ(KeyState()[kScanEscape], 1);
  EXPECT_EQ(KeyState()[kScanDown], 1);
  Release(HostKey::Down);
  EXPECT_EQ(KeyState()[kScanDown], 0);
  EXPECT_EQ(KeyState()[kScanEscape], 1);
  // The BIOS buffer saw none of it.
  EXPECT_FALSE(platform::KeyWaiting());

  RemoveKeyboardHandler();
  EXPECT_EQ(platform::GetInterruptVector(9), biosVector_);
  Press(HostKey::A);
  Release(HostKey::A);
  EXPECT_TRUE(platform::KeyWaiting());
  EXPECT_EQ(KeyState()[0x1E], 0);
}

TEST_F(KeyboardStateTest, GreyAndKeypadCursorKeysAreTheSameKey) {
  InstallKeyboardHandler();
  KeyState()[0x60] = 1;
  Press(HostKey::Up);  // E0h 48h: the prefix clears entry 60h
  EXPECT_EQ(KeyState()[kScanUp], 1);
  EXPECT_EQ(KeyState()[0x60], 0);
  Release(HostKey::Up);
  EXPECT_EQ(KeyState()[kScanUp], 0);
  Press(HostKey::Keypad8);
  EXPECT_EQ(KeyState()[kScanUp], 1);
  // Typematic repeats are further makes and keep the entry set.
  Press(HostKey::Keypad8);
  EXPECT_EQ(KeyState()[kScanUp], 1);
  RemoveKeyboardHandler();
}

TEST_F(KeyboardStateTest, KeysWaitWhileInterruptsAreDisabled) {
  InstallKeyboardHandler();
  platform::DisableInterrupts();
  Press(HostKey::PageDown);
  EXPECT_EQ(KeyState()[kScanPgDn], 0);
  platform::EnableInterrupts();
  EXPECT_EQ(KeyState()[kScanPgDn], 1);
  RemoveKeyboardHandler();
}

// The BIOS's shift flags once the handler is gone: 0040:0017, 0018, 0096.
struct BiosFlags {
  uint8_t shift, held, status;
  friend bool operator==(const BiosFlags&, const BiosFlags&) = default;
};
BiosFlags ReadBiosFlags() {
  return {platform::MemRead({0x17, 0x40}), platform::MemRead({0x18, 0x40}),
          static_cast<uint8_t>(platform::MemRead({0x96, 0x40}) & 0x0C)};
}

struct HeldKeyCase {
  HostKey key;
  bool downBefore;  // pressed while the BIOS had the keyboard
  bool upInside;    // let go while the handler had it
  bool downInside;  // pressed while the handler had it
  BiosFlags after;
};

TEST_F(KeyboardStateTest, RemovalGivesTheBiosTheModifiersHeldThen) {
  const BiosFlags none{0, 0, 0};
  const HeldKeyCase cases[] = {
      {HostKey::LeftAlt, true, true, false, none},
      {HostKey::LeftAlt, false, false, true, {0x08, 0x02, 0}},
      {HostKey::LeftAlt, true, false, false, {0x08, 0x02, 0}},
      {HostKey::RightAlt, true, true, false, none},
      {HostKey::RightAlt, false, false, true, {0x08, 0, 0x08}},
      {HostKey::LeftCtrl, true, true, false, none},
      {HostKey::RightCtrl, false, false, true, {0x04, 0, 0x04}},
      {HostKey::LeftShift, true, true, false, none},
      {HostKey::RightShift, false, false, true, {0x01, 0, 0}},
      {HostKey::CapsLock, true, true, false, {0x40, 0, 0}},  // toggled on, no longer held
  };
  for (const HeldKeyCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key));
    if (c.downBefore) Press(c.key);
    InstallKeyboardHandler();
    if (c.upInside) Release(c.key);
    if (c.downInside) Press(c.key);
    RemoveKeyboardHandler();
    EXPECT_EQ(ReadBiosFlags(), c.after);
    // The BIOS goes on from there: a letter comes with the modifier held
    // now, and the key's own break brings every flag back.
    Press(HostKey::A);
    Release(HostKey::A);
    const bool held = (c.after.shift & 0x4F) != 0;  // a modifier, or Caps Lock on
    const uint16_t word =
        platform::MemRead16({static_cast<uint16_t>(platform::MemRead16({0x1A, 0x40})), 0x40});
    EXPECT_EQ(word != 0x1E61, held) << std::hex << word;
    while (platform::KeyWaiting()) platform::ReadKey();
    if (!c.upInside) Release(c.key);
    if (c.key == HostKey::CapsLock) {
      Press(c.key);  // toggles off at once: the BIOS does not think it held
      Release(c.key);
    }
    EXPECT_EQ(ReadBiosFlags(), none);
  }
}

std::vector<platform::Registers> typematicCalls;

TEST_F(KeyboardStateTest, InstallSetsTheFastestTypematicRate) {
  const platform::FarPtr biosKeyboard = platform::GetInterruptVector(0x16);
  typematicCalls.clear();
  platform::SetInterruptVector(0x16, machine_.InstallRoutine([](platform::Registers& regs) {
    typematicCalls.push_back(regs);
  }));
  InstallKeyboardHandler();
  RemoveKeyboardHandler();  // leaves the rate as it is
  SetTypematic(3, 0x1F);
  platform::SetInterruptVector(0x16, biosKeyboard);
  ASSERT_EQ(typematicCalls.size(), 2u);
  EXPECT_EQ(typematicCalls[0].ax, 0x0305);
  EXPECT_EQ(typematicCalls[0].bx, 0x0000);
  EXPECT_EQ(typematicCalls[1].ax, 0x0305);
  EXPECT_EQ(typematicCalls[1].bx, 0x031F);
}

}  // namespace
}  // namespace zirconia
