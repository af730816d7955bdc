// The keyboard controller: set-1 make and break codes on port 60h, IRQ 1.
//
// The front end reports key transitions (KeyEvent); the controller turns each
// into its byte sequence and queues the bytes. One byte at a time sits in the
// output buffer: whenever it is empty and bytes wait, the next is loaded and
// IRQ 1 is raised. Reading port 60h takes the byte and frees the buffer, so a
// handler on vector 9 sees the bytes one interrupt each, whichever handler
// that is (the BIOS's or the program's). Port 61h is the system control port;
// handlers pulse its bit 7 to acknowledge a byte, which is accepted and kept.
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

  // A key went down (make) or up (break); typematic repeats are further
  // makes without a break between them.
  void KeyEvent(HostKey key, bool down);

  // Port 60h: the byte in the output buffer (the last one again when empty).
  uint8_t ReadData();
  // Bytes not yet taken by a handler, the output buffer's included.
  std::size_t PendingBytes() const { return queue_.size() + (outputFull_ ? 1 : 0); }

 private:
  void Send(uint8_t byte);
  void LoadNext();

  Machine& machine_;
  std::deque<uint8_t> queue_;
  uint8_t output_ = 0;
  bool outputFull_ = false;
  uint8_t systemControl_ = 0;  // port 61h as last written
  bool leftCtrlDown_ = false;  // Pause becomes Break while a Ctrl key is held
  bool rightCtrlDown_ = false;
};

}  // namespace platform
