// The program's one colour: three 6-bit DAC levels, packed as the DAC ports
// and the BIOS palette calls take them, and the 256-entry palette of them.
#pragma once

#include <array>
#include <cstdint>

namespace zirconia {

struct DeviceColour {  // 6-bit DAC levels
  uint8_t red = 0, green = 0, blue = 0;
  friend constexpr bool operator==(DeviceColour, DeviceColour) = default;
};
static_assert(sizeof(DeviceColour) == 3, "a palette table is packed RGB triples");

using DacPalette = std::array<DeviceColour, 256>;  // 768 bytes

}  // namespace zirconia
