// The device's palette: logical colours to DAC registers, loaded and read
// one register at a time through the DAC ports.
#include "graphics/graphics_device.h"
#include "graphics/vga_ports.h"

namespace zirconia {

namespace {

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
  for (unsigned i = 0; i <= ColourMask && i <= high; ++i) {
    SetPaletteEntry(static_cast<uint16_t>(i), table[i]);
  }
}

void GraphicsDevice::SetPaletteEntry(uint16_t index, DeviceColour colour) {
  uint8_t dacRegister = 0;
  if (!DacRegisterOf(*this, index, dacRegister)) return;
  platform::PortOut(kDacWriteIndexPort, dacRegister);
  platform::PortOut(kDacDataPort, colour.red);
  platform::PortOut(kDacDataPort, colour.green);
  platform::PortOut(kDacDataPort, colour.blue);
}

void GraphicsDevice::GetPaletteEntry(uint16_t index, DeviceColour& colour) {
  uint8_t dacRegister = 0;
  if (!DacRegisterOf(*this, index, dacRegister)) return;
  platform::PortOut(kDacReadIndexPort, dacRegister);
  colour.red = platform::PortIn(kDacDataPort);
  colour.green = platform::PortIn(kDacDataPort);
  colour.blue = platform::PortIn(kDacDataPort);
}

}  // namespace zirconia
