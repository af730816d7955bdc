// The device's palette: logical colours to DAC registers, loaded and read
// one register at a time through the DAC ports.
#include "graphics/graphics_device.h"

namespace zirconia {

namespace {

constexpr uint16_t kDacReadIndex = 0x3C7;
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;

// The DAC register of colour `index` in the open mode; false when the mode
// has no such colour (only the remapped CGA and EGA modes refuse any).
bool DacRegisterOf(const GraphicsDevice& device, uint16_t index, uint8_t& dacRegister) {
  if (HasPaletteMap(device.Mode)) {
    uint8_t bits = device.GetBits();
    if (bits < 16 && index >= (1u << bits)) return false;
  }
  return PaletteMapRegister(device.Mode, index, dacRegister);
}

}  // namespace

void GraphicsDevice::SetPalette(const DeviceColour* table, uint16_t high) {
  // One entry per colour of the mode, but never past the caller's last entry.
  for (unsigned i = 0; i <= ColorMask && i <= high; ++i) {
    SetPaletteEntry(static_cast<uint16_t>(i), table[i]);
  }
}

void GraphicsDevice::SetPaletteEntry(uint16_t index, DeviceColour colour) {
  uint8_t dacRegister = 0;
  if (!DacRegisterOf(*this, index, dacRegister)) return;
  platform::PortOut(kDacWriteIndex, dacRegister);
  platform::PortOut(kDacData, colour.red);
  platform::PortOut(kDacData, colour.green);
  platform::PortOut(kDacData, colour.blue);
}

void GraphicsDevice::GetPaletteEntry(uint16_t index, DeviceColour& colour) {
  uint8_t dacRegister = 0;
  if (!DacRegisterOf(*this, index, dacRegister)) return;
  platform::PortOut(kDacReadIndex, dacRegister);
  colour.red = platform::PortIn(kDacData);
  colour.green = platform::PortIn(kDacData);
  colour.blue = platform::PortIn(kDacData);
}

}  // namespace zirconia
