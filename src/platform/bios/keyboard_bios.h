// The BIOS keyboard: the IRQ 1 handler filling the BIOS buffer, INT 16h.
// (Skeleton: the keyboard helper completes it.)
#pragma once

namespace platform {

class Machine;

class KeyboardBios {
 public:
  explicit KeyboardBios(Machine& machine);
  ~KeyboardBios();

 private:
  Machine& machine_;
};

}  // namespace platform
