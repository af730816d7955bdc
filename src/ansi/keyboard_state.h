// The keyboard-state handler: while the scroll viewer runs it owns
// interrupt vector 9 and keeps one down/up flag per set-1 scan code, so the
// viewer can steer by the keys held right now instead of a queue of presses.
// The BIOS keyboard buffer sees no keys while it is installed; the BIOS's
// shift and held-key flags are set to the keys down when it is removed.
#pragma once

#include <array>
#include <cstdint>

#include "platform/pc.h"

namespace zirconia {

// 1 while the key with that scan code is down, 0 while it is up.
using KeyStateTable = std::array<uint8_t, 128>;

// The scan codes the viewer looks up.
constexpr uint8_t kScanEscape = 0x01;
constexpr uint8_t kScanEnter = 0x1C;
constexpr uint8_t kScanHome = 0x47;
constexpr uint8_t kScanUp = 0x48;
constexpr uint8_t kScanPgUp = 0x49;
constexpr uint8_t kScanLeft = 0x4B;
constexpr uint8_t kScanRight = 0x4D;
constexpr uint8_t kScanEnd = 0x4F;
constexpr uint8_t kScanDown = 0x50;
constexpr uint8_t kScanPgDn = 0x51;

KeyStateTable& KeyState();
// 1 for each key pressed since the last call, which clears them: a press
// and its release may both fall between two looks at KeyState when a frame
// is longer than a key is held (a 60 Hz mode and a quick tap).
KeyStateTable TakeKeyPresses();
// What vector 9 held when the handler was installed.
platform::FarPtr SavedKeyboardVector();

// Sets the fastest typematic rate, saves vector 9 and points it at
// KeyboardHandler. The rate is not put back by RemoveKeyboardHandler, which
// first waits (up to 2 s) until the keys other than Shift, Ctrl, Alt, the
// locks and Insert are let go, so that repeats of the key that ended the
// view do not reach the BIOS, then hands the BIOS those held then, so none
// stays down for it that was let go inside the viewer.
void InstallKeyboardHandler();
void RemoveKeyboardHandler();
// Throws away the keys waiting in the BIOS buffer: typematic repeats of the
// key that opened or closed a view must not act on the screen after it.
void DiscardTypeAhead();
// BIOS typematic rate and delay (INT 16h AX=0305h, BH delay, BL rate).
void SetTypematic(uint8_t delay, uint8_t rate);
// The IRQ 1 routine: one byte from port 60h into KeyState, acknowledged to
// the controller and to the interrupt controller. Never chains.
void KeyboardHandler();

}  // namespace zirconia
