// The BIOS keyboard: the IRQ 1 handler filling the BIOS buffer, and INT 16h.
//
// Vector 9 starts out on the BIOS routine: it takes the byte from port 60h,
// keeps the shift and lock state (BIOS data area 0040:0017/0018/0096, read
// back before each byte, so a program may set it), turns make
// codes into key words (key_translation.h) and stores them in the 16-word
// ring buffer at 0040:001E (head 0040:001A, tail 0040:001C; one slot stays
// free, so 15 keys fit and a key beyond that is dropped). Ctrl-Break sets
// bit 7 of 0040:0071, empties the buffer, stores the word 0000h and calls
// INT 1Bh. The routine acknowledges the byte through port 61h and ends the
// interrupt at port 20h. A program that puts its own routine on vector 9
// gets the bytes instead and the buffer stays empty.
//
// INT 16h: 00h/10h read (waits for a key), 01h/11h peek (ZF set when none),
// 02h/12h shift flags, 03h AL=05h typematic rate and delay, 05h store a key.
#pragma once

#include <cstdint>

#include "platform/bios/key_translation.h"

namespace platform {

class Machine;
struct Registers;

class KeyboardBios {
 public:
  explicit KeyboardBios(Machine& machine);
  ~KeyboardBios();
  KeyboardBios(const KeyboardBios&) = delete;
  KeyboardBios& operator=(const KeyboardBios&) = delete;

  // The typematic setting last made through INT 16h function 03h (delay
  // 0-3 = 250-1000 ms, rate 0-31 = 30-2 per second), which the BIOS also
  // hands to the keyboard controller that repeats held keys.
  uint8_t typematicDelay() const { return typematicDelay_; }
  uint8_t typematicRate() const { return typematicRate_; }

  // True when the BIOS buffer holds a key.
  bool HasKey() const;

 private:
  void Irq1();
  void Int16(Registers& regs);
  void HandleByte(uint8_t byte);
  void HandleBreakKey();
  bool Store(uint16_t word);
  bool Peek(uint16_t& word) const;
  uint16_t Take();
  void WaitForKey();
  void LoadFlags();
  void UpdateFlags();

  uint16_t ReadWord(uint16_t offset) const;
  void WriteWord(uint16_t offset, uint16_t value);

  Machine& machine_;
  ShiftState state_;
  bool leftShift_ = false, rightShift_ = false;
  bool leftCtrl_ = false, rightCtrl_ = false;
  bool leftAlt_ = false, rightAlt_ = false;
  bool scrollLock_ = false, insert_ = false;
  // Lock and Insert keys held down: a lock toggles on its first make only,
  // not on typematic repeats.
  bool capsHeld_ = false, numHeld_ = false, scrollHeld_ = false, insertHeld_ = false;
  bool afterE0_ = false;
  int pauseBytesLeft_ = 0;  // the rest of an E1h sequence, skipped
  uint8_t typematicDelay_ = 1;
  uint8_t typematicRate_ = 0x0B;
};

}  // namespace platform
