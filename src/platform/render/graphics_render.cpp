// Graphics modes, one pixel per pixel at the mode's own resolution:
//   linear 8-bit: each byte through the DAC (masked by the pixel mask)
//   packed 4-bit, planar, CGA: the pixel value through the attribute
//   palette to a DAC register, then through the DAC
// Planar modes honour the CRTC start address and row pitch.
#include <algorithm>
#include <array>

#include "platform/render/render_internal.h"
#include "platform/vga/vga.h"

namespace platform {

void RenderGraphics(const Vga& vga, RgbImage& out) {
  const VideoMode& mode = vga.Mode();
  const AttributeController& attribute = vga.attribute();
  out.Resize(mode.width, mode.height);
  if (!attribute.VideoEnabled()) {
    uint32_t overscan =
        DacToRgb(vga.dac().Color(attribute.Register(AttributeController::kOverscan)));
    std::fill(out.pixels.begin(), out.pixels.end(), overscan);
    return;
  }
  std::array<uint32_t, 256> dacColours{};
  const uint8_t pixelMask = vga.dac().PixelMask();
  for (int i = 0; i < 256; ++i) dacColours[i] = DacToRgb(vga.dac().Color(i & pixelMask));
  std::array<uint32_t, 16> colours{};
  for (int i = 0; i < 16; ++i) colours[i] = dacColours[attribute.DacIndex(static_cast<uint8_t>(i))];

  const int width = mode.width;
  const int height = mode.height;
  uint32_t* pixel = out.pixels.data();
  switch (mode.model) {
    case MemoryModel::Linear8: {
      const uint8_t* memory = vga.LinearMemory();
      const std::size_t count =
          std::min<std::size_t>(std::size_t(width) * height, kLinearMemoryBytes);
      for (std::size_t i = 0; i < count; ++i) pixel[i] = dacColours[memory[i]];
      break;
    }
    case MemoryModel::Packed4: {
      const uint8_t* memory = vga.LinearMemory();
      const std::size_t count =
          std::min<std::size_t>(std::size_t(width) * height, kLinearMemoryBytes);
      for (std::size_t i = 0; i < count; ++i) pixel[i] = colours[memory[i] & 0x0F];
      break;
    }
    case MemoryModel::Planar: {
      const Planes& planes = vga.planes();
      const uint32_t start = vga.Displayed().startAddress;
      const uint32_t pitch = uint32_t(vga.crtc().Offset()) * 2;
      for (int y = 0; y < height; ++y) {
        uint32_t address = start + uint32_t(y) * pitch;
        for (int x = 0; x < width; x += 8, ++address) {
          const uint32_t a = address & 0xFFFF;
          const uint8_t p0 = planes[0][a], p1 = planes[1][a], p2 = planes[2][a], p3 = planes[3][a];
          for (int b = 0; b < 8; ++b) {
            const int shift = 7 - b;
            const int value = ((p0 >> shift) & 1) | ((p1 >> shift) & 1) << 1 |
                              ((p2 >> shift) & 1) << 2 | ((p3 >> shift) & 1) << 3;
            *pixel++ = colours[value];
          }
        }
      }
      break;
    }
    case MemoryModel::Cga4:
    case MemoryModel::Cga2: {
      const uint8_t* memory = vga.TextMemory();
      const bool four = mode.model == MemoryModel::Cga4;
      for (int y = 0; y < height; ++y) {
        const uint8_t* row = memory + (y & 1) * 0x2000 + (y >> 1) * 80;
        for (int x = 0; x < width; ++x) {
          const int value =
              four ? (row[x / 4] >> ((3 - (x & 3)) * 2)) & 3 : (row[x / 8] >> (7 - (x & 7))) & 1;
          *pixel++ = colours[value];
        }
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace platform
