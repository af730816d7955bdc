// The mouse driver on INT 33h: reset (0000h) and the version and type query
// (0024h), which is all a program asks to report the mouse. Without a mouse
// (MachineConfig::mouse false) the vector stays empty, so a reset leaves AX
// at 0 and the query leaves every register as it was.
#pragma once

namespace platform {

class Machine;
struct Registers;

class MouseDriver {
 public:
  explicit MouseDriver(Machine& machine);
  ~MouseDriver();
  MouseDriver(const MouseDriver&) = delete;
  MouseDriver& operator=(const MouseDriver&) = delete;

 private:
  void Int33(Registers& regs);

  Machine& machine_;
};

}  // namespace platform
