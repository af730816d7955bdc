// The keyboard controller: set-1 make and break codes on port 60h, IRQ 1.
//
// The front end reports key transitions (KeyEvent); the controller turns each
// into its byte sequence and queues the bytes. One byte at a time sits in the
// output buffer: whenever it is empty and bytes wait, the next is loaded and
// IRQ 1 is raised. Reading port 60h takes the byte and frees the buffer, so a
// handler on vector 9 sees the bytes one interrupt each, whichever handler
// that is (the BIOS's or the program's). Port 61h is the system control port;
// handlers pulse its bit 7 to acknowledge a byte, which is accepted and kept.
//
// Typematic repeat is the keyboard's own, on the machine clock: the key made
// last repeats its make code (with its E0h prefix) while it stays down, first
// after the typematic delay and then once every typematic period, as INT 16h
// AH=03h last set them (delay code 0-3: (1 + code) x 250 ms; rate code bits
// 0-2 A and 3-4 B: (8 + A) x 2^B x 4.17 ms, 30 down to 2 makes a second).
// A new make, that key's break or a further make of it starts over; Pause
// never repeats. The front ends report only makes and breaks.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/host_key.h"

namespace platform {

class Machine;

class KeyboardController {
 public:
  explicit KeyboardController(Machine& machine);
  ~KeyboardController();
  KeyboardController(const KeyboardController&) = delete;
  KeyboardController& operator=(const KeyboardController&) = delete;

  // A key went down (make) or up (break). A make of a key already down is
  // sent again, like a repeat.
  void KeyEvent(HostKey key, bool down);

  // The typematic setting (INT 16h AH=03h AL=05h); the power-on one is a
  // delay of 500 ms and 10.9 makes a second (codes 1 and 0Bh).
  void SetTypematic(uint8_t delayCode, uint8_t rateCode);
  // Off: held keys never repeat (a key script that wants one make a key).
  void SetRepeatEnabled(bool enabled);
  static int64_t TypematicDelayNanos(uint8_t delayCode);
  static int64_t TypematicPeriodNanos(uint8_t rateCode);

  // When the held key next repeats (Machine::NowNanos time), or
  // Machine::kNoDeviceEvent when none will.
  int64_t NextRepeatNanos() const;
  // Sends every repeat due at `nowNanos`; true when one was sent. After a
  // long gap (a host that let much time pass at once) only the last few
  // are sent, as a keyboard's own buffer would keep them.
  bool RunRepeats(int64_t nowNanos);

  // Port 60h: the byte in the output buffer (the last one again when empty).
  uint8_t ReadData();
  // Bytes not yet taken by a handler, the output buffer's included.
  std::size_t PendingBytes() const { return queue_.size() + (outputFull_ ? 1 : 0); }

 private:
  void Send(uint8_t byte);
  void SendMake(HostKey key);
  void LoadNext();

  Machine& machine_;
  std::deque<uint8_t> queue_;
  uint8_t output_ = 0;
  bool outputFull_ = false;
  uint8_t systemControl_ = 0;  // port 61h as last written
  bool leftCtrlDown_ = false;  // Pause becomes Break while a Ctrl key is held
  bool rightCtrlDown_ = false;

  uint8_t typematicDelay_ = 1;
  uint8_t typematicRate_ = 0x0B;
  bool repeatEnabled_ = true;
  HostKey repeatKey_ = HostKey::None;  // the key that repeats, or None
  int64_t nextRepeat_ = 0;             // nanoseconds
};

}  // namespace platform
