// The program's calls to the mouse driver behind INT 33h.
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace zirconia {

// INT 33h with AX = `function` and BX = `bx`; the registers as it left them.
platform::Registers CallMouse(uint16_t function, uint16_t bx = 0);

// True when a driver sits behind INT 33h and answers a reset (0000h).
// The reset also drops the clicks and wheel notches made before.
bool MouseDriverAnswers();

}  // namespace zirconia
