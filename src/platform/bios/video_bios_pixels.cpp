// Pixel write (0Ch) and read (0Dh) for every memory model. In modes of
// fewer than 256 colours, bit 7 of the colour XORs it onto the pixel.
//
//   CGA 4-colour  B800h, 80 bytes a row, even rows from 0000h, odd from 2000h,
//                 four pixels a byte, the leftmost in bits 7-6
//   CGA 2-colour  the same interleave, eight pixels a byte, bit 7 leftmost
//   planar        bit x mod 8 (from bit 7) of byte y * width/8 + x/8 in
//                 each plane; plane p holds bit p of the colour
//   linear        one byte per pixel at y * width + x in linear memory
#include "platform/bios/video_bios.h"
#include "platform/vga/vga.h"

namespace platform {
namespace {

uint32_t CgaOffset(int x, int y, int pixelsPerByte) {
  return (y & 1) * 0x2000u + (y >> 1) * 80u + static_cast<uint32_t>(x / pixelsPerByte);
}

}  // namespace

void VideoBios::WritePixel(int x, int y, uint8_t colour) {
  const VideoMode& mode = vga_.Mode();
  if (x < 0 || y < 0 || x >= mode.width || y >= mode.height || mode.IsText()) return;
  const bool xorMode = (colour & 0x80) && mode.bits < 8;
  switch (mode.model) {
    case MemoryModel::Cga4: {
      uint8_t& byte = vga_.TextMemory()[CgaOffset(x, y, 4)];
      int shift = (3 - (x & 3)) * 2;
      uint8_t value = static_cast<uint8_t>((colour & 3) << shift);
      byte = xorMode ? byte ^ value : static_cast<uint8_t>((byte & ~(3 << shift)) | value);
      break;
    }
    case MemoryModel::Cga2: {
      uint8_t& byte = vga_.TextMemory()[CgaOffset(x, y, 8)];
      uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
      if (xorMode) {
        if (colour & 1) byte ^= bit;
      } else {
        byte = (colour & 1) ? byte | bit : byte & ~bit;
      }
      break;
    }
    case MemoryModel::Planar: {
      uint32_t offset = uint32_t(y) * (mode.width / 8) + x / 8;
      uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
      for (int p = 0; p < 4; ++p) {
        uint8_t& byte = vga_.planes()[p][offset & 0xFFFF];
        bool set = colour & (1 << p);
        if (xorMode) {
          if (set) byte ^= bit;
        } else {
          byte = set ? byte | bit : byte & ~bit;
        }
      }
      break;
    }
    case MemoryModel::Linear8:
    case MemoryModel::Packed4: {
      uint32_t at = uint32_t(y) * mode.width + x;
      if (at >= kLinearMemoryBytes) return;
      uint8_t& byte = vga_.LinearMemory()[at];
      if (mode.model == MemoryModel::Linear8) {
        byte = colour;
      } else {
        byte = xorMode ? (byte ^ colour) & 0x0F : colour & 0x0F;
      }
      break;
    }
    default:
      break;
  }
}

uint8_t VideoBios::ReadPixel(int x, int y) const {
  const Vga& vga = vga_;
  const VideoMode& mode = vga.Mode();
  if (x < 0 || y < 0 || x >= mode.width || y >= mode.height || mode.IsText()) return 0;
  switch (mode.model) {
    case MemoryModel::Cga4:
      return (vga.TextMemory()[CgaOffset(x, y, 4)] >> ((3 - (x & 3)) * 2)) & 3;
    case MemoryModel::Cga2:
      return (vga.TextMemory()[CgaOffset(x, y, 8)] >> (7 - (x & 7))) & 1;
    case MemoryModel::Planar: {
      uint32_t offset = (uint32_t(y) * (mode.width / 8) + x / 8) & 0xFFFF;
      int shift = 7 - (x & 7);
      uint8_t value = 0;
      for (int p = 0; p < 4; ++p)
        value |= static_cast<uint8_t>(((vga.planes()[p][offset] >> shift) & 1) << p);
      // Only the planes the mode shows count (0 in mode 11h, 0 and 2 in 0Fh).
      return value & mode.colorPlaneEnable;
    }
    case MemoryModel::Linear8:
    case MemoryModel::Packed4: {
      uint32_t at = uint32_t(y) * mode.width + x;
      return at < kLinearMemoryBytes ? vga.LinearMemory()[at] : 0;
    }
    default:
      return 0;
  }
}

}  // namespace platform
