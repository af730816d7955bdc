// Input status register 1 (3DAh) of a 70 Hz display, and the display's
// frame clock that the renderer's blink timing shares.
//
// A frame lasts 1/70 s and begins with the vertical retrace: for its first
// kRetraceMicros, bits 3 (vertical retrace) and 0 (display disabled) read 1.
// Frame n starts at the first whole microsecond at or after n / 70 s. The
// front ends show (and capture) a frame at its start, when a program that
// waited for the retrace has finished drawing it, and deliver script keys
// there too.
//
// Cheap busy waits: a program waits for the retrace by polling this port.
// When a read would return the same value as the previous read of the port,
// the adapter first asks the host to let time pass until the value next
// changes, and returns the changed value. A poll loop thus turns at most
// twice per change, costs no host CPU, and under a virtual clock time jumps
// straight to the next edge. A first read, or a read whose value differs
// from the previous one, returns at once.
#pragma once

#include <cstdint>

namespace platform {

class Machine;

constexpr int64_t kFramesPerSecond = 70;
constexpr int64_t kRetraceMicros = 1000;

// The frame a moment falls in, and the moment a frame starts.
constexpr int64_t FrameAt(int64_t micros) {
  return micros * kFramesPerSecond / 1000000;
}
constexpr int64_t FrameStart(int64_t frame) {
  return (frame * 1000000 + kFramesPerSecond - 1) / kFramesPerSecond;
}

constexpr uint8_t kStatusRetrace = 0x08;
constexpr uint8_t kStatusDisplayDisabled = 0x01;

// The status bits at a moment, and the next moment they change after it.
uint8_t InputStatusAt(int64_t micros);
int64_t NextStatusChange(int64_t micros);

class InputStatus {
 public:
  explicit InputStatus(Machine& machine) : machine_(machine) {}
  // A read of the port, with the sleep-until-change rule above.
  uint8_t Read();

 private:
  Machine& machine_;
  bool havePrevious_ = false;
  uint8_t previous_ = 0;
};

}  // namespace platform
