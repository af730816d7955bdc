// Waiting on the display's vertical retrace (input status bit 3), each wait
// one call so the PC can pass the reads that could not see the bit change.
#pragma once

#include "graphics/vga_ports.h"
#include "platform/pc.h"

namespace zirconia {

inline void WaitForRetraceEnd() {
  platform::PortInUntil(kInputStatusPort, kVerticalRetraceBit, 0);
}

// Returns as the retrace starts; at once if it is already under way.
inline void WaitUntilInRetrace() {
  platform::PortInUntil(kInputStatusPort, kVerticalRetraceBit, kVerticalRetraceBit);
}

// The start of the next retrace, never the middle of the current one.
inline void WaitForNextRetraceStart() {
  WaitForRetraceEnd();
  WaitUntilInRetrace();
}

}  // namespace zirconia
