// Make code -> BIOS key word, as the keyboard BIOS of an enhanced (101-key)
// keyboard builds it: scan code in the high byte, ASCII in the low byte.
// Keys without a character give ASCII 00h (F1 = 3B00h); the grey keys that
// duplicate keypad keys give ASCII E0h (grey Up = 48E0h) so that the
// enhanced read can tell them apart. Translation for the plain read (INT 16h
// function 00h) is ToCompatibleKey.
#pragma once

#include <cstdint>

namespace platform {

struct ShiftState {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool capsLock = false;
  bool numLock = false;
};

// The key word for a make code (bit 7 clear), `extended` when it came after
// E0h; 0 when the combination gives no key (Ctrl-1, Alt-keypad digits...).
uint16_t TranslateKey(uint8_t make, bool extended, const ShiftState& state);

// What INT 16h function 00h/01h report for a word of the buffer: the grey
// keys' E0h becomes 00h, grey Enter and / get their main-block scan codes.
uint16_t ToCompatibleKey(uint16_t word);

}  // namespace platform
