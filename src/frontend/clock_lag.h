// The presenting time a real-time host keeps off the machine's clock (a
// program polling 3DAh must not find the retrace gone while the host drew),
// and how much of it may go back at once: in a wait for a later time, and
// during the display up to a millisecond before the next retrace, so no
// state a poll waits for is skipped. Shared by the window and the page.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/vga/display_timing.h"
#include "platform/vga/vga.h"

namespace frontend {

// The lag that may be given back now, at `now`, in a wait until `micros`.
inline int64_t LagToGiveBack(const platform::Vga& vga, int64_t lagMicros, int64_t now,
                             int64_t micros) {
  if (lagMicros <= 0) return 0;
  int64_t room = vga.DisplayFrameStartMicros(vga.DisplayFrame() + 1) - now - 1000;
  if (vga.InputStatusNow() & platform::kStatusRetrace) room = 0;
  if (micros - now > 2000) room = std::max(room, micros - now - 1000);
  return std::clamp<int64_t>(room, 0, lagMicros);
}

}  // namespace frontend
