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
  KeyboardStateTest() {
    InitKeyboardStateModule();
    biosVector_ = platform::GetInterruptVector(9);
  }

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
