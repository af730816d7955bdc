// The keyboard controller: set-1 make and break codes on port 60h, IRQ 1.
// (Skeleton: the keyboard helper completes it.)
#pragma once

#include "platform/host_key.h"

namespace platform {

class Machine;

class KeyboardController {
 public:
  explicit KeyboardController(Machine& machine);
  ~KeyboardController();
  void KeyEvent(HostKey key, bool down);

 private:
  Machine& machine_;
};

}  // namespace platform
