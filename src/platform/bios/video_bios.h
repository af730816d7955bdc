// The video BIOS (INT 10h) with its VESA BIOS Extension.
// (Skeleton: the video helper completes it.)
#pragma once

namespace platform {

class Machine;
struct Registers;

class VideoBios {
 public:
  explicit VideoBios(Machine& machine);
  ~VideoBios();
  void Int10(Registers& regs);

 private:
  Machine& machine_;
};

}  // namespace platform
