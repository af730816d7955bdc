// Keys of a PC keyboard, host-neutral. The front ends translate their own
// input (SDL scancodes, key-script names) to these; the keyboard controller
// turns them into set-1 make and break codes.
#pragma once

#include <cstdint>

namespace platform {

enum class HostKey : uint8_t {
  None,
  // Main block, in row order.
  Escape, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9, Digit0,
  Minus, Equals, Backspace, Tab,
  Q, W, E, R, T, Y, U, I, O, P, LeftBracket, RightBracket, Enter,
  LeftCtrl, A, S, D, F, G, H, J, K, L, Semicolon, Apostrophe, Grave,
  LeftShift, Backslash, Z, X, C, V, B, N, M, Comma, Period, Slash, RightShift,
  LeftAlt, Space, CapsLock,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  NumLock, ScrollLock,
  // Numeric keypad (the cursor functions when Num Lock is off).
  Keypad7, Keypad8, Keypad9, KeypadMinus, Keypad4, Keypad5, Keypad6, KeypadPlus,
  Keypad1, Keypad2, Keypad3, Keypad0, KeypadPeriod, KeypadEnter, KeypadSlash, KeypadMultiply,
  // Grey keys, sent with the E0h prefix.
  RightCtrl, RightAlt, Insert, Delete, Home, End, PageUp, PageDown, Up, Down, Left, Right,
  PrintScreen, Pause,
  Count
};

}  // namespace platform
