// The start-up probes: the mouse driver's reset and type query, and the VESA
// BIOS's controller and mode information.
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/display_modes.h"

namespace zirconia {

struct MouseInfo {
  bool MousePresent = false;
  uint16_t MouseButtons = 0;
  uint8_t MouseType = 0;  // 1 bus, 2 serial, 3 InPort, 4 PS/2, 5 HP
  uint8_t majorVersion = 0;
  uint8_t minorVersion = 0;
};

const MouseInfo& Mouse();
void MouseReset();
void MouseQueryType();
std::string_view MouseTypeName(uint8_t type);

bool VesaDetect();
// DisplayMode 3 to 7; valid after VesaDetect gave true.
bool VesaModeSupported(DisplayMode mode);

}  // namespace zirconia
