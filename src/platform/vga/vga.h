// The VGA adapter: video memory, DAC, CRT controller, attribute controller,
// sequencer, graphics controller and input status, on ports 3C0h-3DFh.
// (Skeleton: the video helper completes it.)
#pragma once

#include <cstdint>

namespace platform {

class Machine;

class Vga {
 public:
  explicit Vga(Machine& machine);
  ~Vga();

  // The graphics window at A000h (64 KB), with the planar and latch rules of
  // the current mode.
  uint8_t ReadWindow(uint32_t offset);
  void WriteWindow(uint32_t offset, uint8_t value);
  // The colour text buffer at B800h (32 KB).
  uint8_t* TextMemory();

 private:
  Machine& machine_;
};

}  // namespace platform
