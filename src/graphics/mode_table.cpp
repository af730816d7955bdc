// The graphics modes the device can open, and the colour maps of the CGA and
// EGA modes whose logical colours show through remapped DAC registers.
#include <algorithm>
#include <span>

#include "graphics/graphics_device.h"

namespace zirconia {

// Below 0x100 a video BIOS mode (set with INT 10h AH=00h), from 0x100 on a
// VBE mode (set with 4F02h). The 8-bit modes above 0x13 are written banked,
// the 4-bit ones above 0x13 pixel by pixel through the BIOS.
const std::array<ModeEntry, kModeCount> ModeTable = {{
    // Mode   Width  Height Bits
    {0x04, 320, 200, 2},    {0x06, 640, 200, 1},   {0x0D, 320, 200, 4},   {0x0E, 640, 200, 4},
    {0x0F, 640, 350, 2},    {0x10, 640, 350, 4},   {0x11, 640, 480, 1},   {0x12, 640, 480, 4},
    {0x13, 320, 200, 8},    {0x100, 640, 400, 8},  {0x101, 640, 480, 8},  {0x102, 800, 600, 4},
    {0x103, 800, 600, 8},   {0x104, 1024, 768, 4}, {0x105, 1024, 768, 8}, {0x106, 1280, 1024, 4},
    {0x107, 1280, 1024, 8}, {0x2E, 640, 480, 8},   {0x29, 800, 600, 4},   {0x30, 800, 600, 8},
    {0x37, 1024, 768, 4},   {0x38, 1024, 768, 8},  {0x3D, 1280, 1024, 4},
}};

const ModeEntry& FindMode(uint16_t mode) {
  static const ModeEntry kUnknown{};
  auto it = std::find_if(ModeTable.begin(), ModeTable.end(),
                         [mode](const ModeEntry& entry) { return entry.Mode == mode; });
  return it != ModeTable.end() ? *it : kUnknown;
}

namespace {

constexpr std::array<uint8_t, 2> kMonoMap = {0x00, 0x3F};
constexpr std::array<uint8_t, 4> kMode0FMap = {0x00, 0x08, 0x18, 0x01};
constexpr std::array<uint8_t, 4> kMode04Map = {0x00, 0x13, 0x15, 0x17};
// The EGA 64-colour registers as a VGA BIOS programs the attribute palette
// for the 350- and 480-line modes ...
constexpr std::array<uint8_t, 16> kEgaMap = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                             0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
// ... and the CGA-compatible 16 colours of the 200-line modes.
constexpr std::array<uint8_t, 16> kCgaMap = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                             0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};

std::span<const uint8_t> MapOf(uint16_t mode) {
  switch (mode) {
    case 0x06:
    case 0x11:
      return kMonoMap;
    case 0x0F:
      return kMode0FMap;
    case 0x04:
      return kMode04Map;
    case 0x10:
    case 0x12:
      return kEgaMap;
    case 0x0D:
    case 0x0E:
      return kCgaMap;
    default:
      return {};
  }
}

}  // namespace

bool HasPaletteMap(uint16_t mode) {
  return !MapOf(mode).empty();
}

bool PaletteMapRegister(uint16_t mode, uint16_t index, uint8_t& dacRegister) {
  std::span<const uint8_t> map = MapOf(mode);
  if (map.empty()) {
    dacRegister = static_cast<uint8_t>(index);
    return true;
  }
  if (index >= map.size()) return false;
  dacRegister = map[index];
  return true;
}

}  // namespace zirconia
