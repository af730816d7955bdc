// Graphics modes, one pixel per pixel at the mode's own resolution:
//   linear 8-bit: each byte through the DAC (masked by the pixel mask)
//   direct colour: the red, green and blue fields of each pixel, widened
//   to 8 bits by repeating their bits; the DAC plays no part
//   packed 4-bit, planar, CGA: the pixel value through the attribute
//   palette to a DAC register, then through the DAC
// Planar modes honour the CRTC start address and row pitch; the VBE modes
// the scan line length and display start of 4F06h/4F07h.
#include <algorithm>
#include <array>
#include <vector>

#include "platform/render/render_internal.h"
#include "platform/vga/vga.h"

namespace platform {
namespace {

// A field value of `size` bits (at most 8) widened to 8 bits.
uint32_t WidenTo8Bits(uint32_t value, int size) {
  if (size <= 0) return 0;
  uint32_t wide = value << (8 - size);
  for (int filled = size; filled < 8; filled *= 2) wide |= wide >> filled;
  return wide & 0xFF;
}

// The 8-bit levels of each value of a field.
struct FieldLevels {
  std::array<uint8_t, 256> level{};
  uint32_t mask = 0;
  int position = 0;

  explicit FieldLevels(ColourField field)
      : mask((1u << std::min<int>(field.size, 8)) - 1), position(field.position) {
    for (uint32_t v = 0; v <= mask; ++v)
      level[v] = static_cast<uint8_t>(WidenTo8Bits(v, std::min<int>(field.size, 8)));
  }
  uint32_t Of(uint32_t pixel) const { return level[(pixel >> position) & mask]; }
};

// Rows of linear memory as the VBE display registers say: `row(source,
// target, count)` turns `count` whole pixels from `source` into colours. The
// part of a row that would come from beyond video memory shows black.
template <typename Row>
void RenderLinear(const Vga& vga, RgbImage& out, Row row) {
  const VideoMode& mode = vga.Mode();
  const LinearDisplay& display = vga.linearDisplay();
  const uint64_t start = display.StartAddress(mode);
  const uint32_t pixelBytes = mode.BytesPerPixel();
  const uint8_t* memory = vga.LinearMemory();
  uint32_t* pixel = out.pixels.data();
  for (int y = 0; y < mode.height; ++y, pixel += mode.width) {
    const uint64_t address = start + uint64_t(y) * display.scanLineBytes;
    const uint64_t inside =
        address < kLinearMemoryBytes ? (kLinearMemoryBytes - address) / pixelBytes : 0;
    const int count = static_cast<int>(std::min<uint64_t>(mode.width, inside));
    if (count > 0) row(memory + address, pixel, count);
    std::fill(pixel + count, pixel + mode.width, 0u);
  }
}

bool IsRgb888(const PixelMasks& masks) {
  auto is = [](ColourField field, int position) {
    return field.size == 8 && field.position == position;
  };
  return is(masks.red, 16) && is(masks.green, 8) && is(masks.blue, 0);
}

void RenderDirect(const Vga& vga, RgbImage& out) {
  const VideoMode& mode = vga.Mode();
  const uint32_t pixelBytes = mode.BytesPerPixel();
  if (IsRgb888(mode.masks) && pixelBytes == 4) {
    RenderLinear(vga, out, [](const uint8_t* from, uint32_t* to, int count) {
      for (int i = 0; i < count; ++i, from += 4)
        to[i] = uint32_t{from[0]} | uint32_t{from[1]} << 8 | uint32_t{from[2]} << 16;
    });
    return;
  }
  if (IsRgb888(mode.masks) && pixelBytes == 3) {
    RenderLinear(vga, out, [](const uint8_t* from, uint32_t* to, int count) {
      for (int i = 0; i < count; ++i, from += 3)
        to[i] = uint32_t{from[0]} | uint32_t{from[1]} << 8 | uint32_t{from[2]} << 16;
    });
    return;
  }
  const FieldLevels red(mode.masks.red);
  const FieldLevels green(mode.masks.green);
  const FieldLevels blue(mode.masks.blue);
  auto colourOf = [&](uint32_t value) {
    return red.Of(value) << 16 | green.Of(value) << 8 | blue.Of(value);
  };
  if (pixelBytes == 2) {
    // Every 16-bit value's colour at once: cheaper than fields a pixel.
    std::vector<uint32_t> colours(0x10000);
    for (uint32_t value = 0; value < colours.size(); ++value) colours[value] = colourOf(value);
    RenderLinear(vga, out, [&](const uint8_t* from, uint32_t* to, int count) {
      for (int i = 0; i < count; ++i, from += 2) to[i] = colours[from[0] | from[1] << 8];
    });
    return;
  }
  RenderLinear(vga, out, [&](const uint8_t* from, uint32_t* to, int count) {
    for (int i = 0; i < count; ++i, from += pixelBytes) {
      uint32_t value = 0;
      for (uint32_t b = 0; b < pixelBytes; ++b) value |= uint32_t{from[b]} << (8 * b);
      to[i] = colourOf(value);
    }
  });
}

}  // namespace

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
      if (mode.vbe) {
        RenderLinear(vga, out, [&](const uint8_t* from, uint32_t* to, int count) {
          for (int i = 0; i < count; ++i) to[i] = dacColours[from[i]];
        });
        break;
      }
      const std::size_t count =
          std::min<std::size_t>(std::size_t(width) * height, kLinearMemoryBytes);
      for (std::size_t i = 0; i < count; ++i) pixel[i] = dacColours[memory[i]];
      break;
    }
    case MemoryModel::Direct:
      RenderDirect(vga, out);
      break;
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
