// The hosts' frame of 1/70 s, and the cost of a read of input status 1.
//
// The key script counts time in frames of 1/70 s, and both front ends time
// key releases and the cursor of a waiting prompt by it: frame n starts at
// the first whole microsecond at or after n / 70 s. The display's own
// frames follow the mode's timing (display_timing.h); in the 400-line modes
// they are about as long.
//
// A read of 3DAh takes kStatusReadMicros of machine time, as a read across
// the ISA bus takes its cycles; a program polling the port moves the clock
// only by its reads, and sees every state the display goes through at that
// resolution.
#pragma once

#include <cstdint>

namespace platform {

constexpr int64_t kFramesPerSecond = 70;

// The host frame a moment falls in, and the moment a host frame starts.
constexpr int64_t FrameAt(int64_t micros) {
  return micros * kFramesPerSecond / 1000000;
}
constexpr int64_t FrameStart(int64_t frame) {
  return (frame * 1000000 + kFramesPerSecond - 1) / kFramesPerSecond;
}

constexpr int64_t kStatusReadMicros = 1;

}  // namespace platform
