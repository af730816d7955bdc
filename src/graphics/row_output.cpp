// Rows of pixels to and from the screen: clipping to the viewport, and the
// paths of the modes up to 0x13 (linear, planar, single plane, BIOS pixels).
// The 256-colour modes above 0x13 go on to the banked path.
#include <algorithm>

#include "graphics/graphics_device.h"
#include "graphics/vga_ports.h"
#include "graphics/video_window.h"

namespace zirconia {

namespace {

constexpr uint16_t kLastUnbankedMode = 0x13;
constexpr uint16_t kLinearBytesPerRow = 320;
constexpr uint16_t kSinglePlaneBytesPerRow = 80;

bool IsPlanarMode(uint16_t mode) {
  return mode == 0x0D || mode == 0x0E || mode == 0x10 || mode == 0x12;
}

platform::FarPtr GraphicsAt(uint16_t offset) {
  return platform::FarPtr{offset, platform::kGraphicsSegment};
}

// A byte offset and bit of a one-bit-per-pixel plane, moving to the right.
struct PlaneCursor {
  uint16_t offset;
  uint8_t mask;

  PlaneCursor(uint32_t rowStart, int16_t x)
      : offset(static_cast<uint16_t>(rowStart + x / 8)),
        mask(static_cast<uint8_t>(0x80 >> (x % 8))) {}
  void Advance() {
    mask >>= 1;
    if (mask == 0) {
      mask = 0x80;
      ++offset;
    }
  }
};

}  // namespace

bool GraphicsDevice::ClipRow(int16_t& y, int16_t& x, int16_t& count, int16_t& skip) const {
  // Worked in full integers so no sum of 16-bit values can wrap around into
  // a visible position.
  int screenY = y + ViewY1;
  int screenX = x + ViewX1;
  int visible = count;
  int skipped = 0;
  y = static_cast<int16_t>(screenY);
  x = static_cast<int16_t>(screenX);
  skip = 0;
  if (screenY < ViewY1 || screenY > ViewY2 || screenX > ViewX2) return false;
  if (screenX < ViewX1) {
    skipped = ViewX1 - screenX;
    visible -= skipped;
    screenX = ViewX1;
  }
  if (screenX + visible > ViewX2 + 1) visible = ViewX2 + 1 - screenX;
  if (visible <= 0) return false;
  // Visible: the run lies inside the viewport, so every value fits 16 bits.
  x = static_cast<int16_t>(screenX);
  count = static_cast<int16_t>(visible);
  skip = static_cast<int16_t>(skipped);
  return true;
}

void GraphicsDevice::PutWideRow(int32_t y, int32_t x, uint32_t count, const uint8_t* buf) {
  const int32_t width = int32_t{ViewX2} - ViewX1 + 1;
  const int32_t height = int32_t{ViewY2} - ViewY1 + 1;
  if (y < 0 || y >= height || x >= width) return;
  const int64_t skip = x < 0 ? -int64_t{x} : 0;  // the part left of the viewport
  const int64_t visible = std::min<int64_t>(int64_t{count} - skip, width - (x + skip));
  if (visible <= 0) return;
  PutRow(static_cast<int16_t>(y), static_cast<int16_t>(x + skip), static_cast<int16_t>(visible),
         buf + skip);
}

void GraphicsDevice::PutRow(int16_t y, int16_t x, int16_t count, const uint8_t* buf) {
  if (Mode <= kLastUnbankedMode) {
    PutRowUnbanked(y, x, count, buf);
    return;
  }
  int16_t skip = 0;
  if (!ClipRow(y, x, count, skip)) return;
  if (Bits == 4) {
    BiosPutPixels(y, x, count, buf + skip);
  } else if (Bits == 8) {
    BankedPut(y, x, count, buf + skip);
  }
}

void GraphicsDevice::GetRow(int16_t y, int16_t x, int16_t count, uint8_t* buf) {
  if (Mode <= kLastUnbankedMode) {
    GetRowUnbanked(y, x, count, buf);
    return;
  }
  int16_t skip = 0;
  if (!ClipRow(y, x, count, skip)) return;
  if (Bits == 4) {
    BiosGetPixels(y, x, count, buf + skip);
  } else if (Bits == 8) {
    BankedGet(y, x, count, buf + skip);
  }
}

void GraphicsDevice::PutRowUnbanked(int16_t y, int16_t x, int16_t count, const uint8_t* buf) {
  int16_t skip = 0;
  if (!ClipRow(y, x, count, skip)) return;
  const uint8_t* pixels = buf + skip;

  if (Mode == 0x11) {
    // Only a byte of exactly 1 lights the pixel.
    PlaneCursor at(static_cast<uint32_t>(y) * kSinglePlaneBytesPerRow, x);
    for (int i = 0; i < count; ++i, at.Advance()) {
      uint8_t old = platform::MemRead(GraphicsAt(at.offset));
      uint8_t now = pixels[i] == 1 ? (old | at.mask) : (old & ~at.mask);
      platform::MemWrite(GraphicsAt(at.offset), now);
    }
  } else if (IsPlanarMode(Mode)) {
    // Write mode 2: the CPU byte's low four bits go to the four planes at
    // the bit-mask bit; the latches, loaded by a read, keep the other bits.
    platform::PortOut(kGcIndexPort, kGcMode);
    platform::PortOut(kGcDataPort, kWriteMode2);
    platform::PortOut(kGcIndexPort, kGcFunctionSelect);
    platform::PortOut(kGcDataPort, kReplaceNoRotate);
    platform::PortOut(kGcIndexPort, kGcBitMask);
    PlaneCursor at(static_cast<uint32_t>(y) * (Width / 8), x);
    for (int i = 0; i < count; ++i, at.Advance()) {
      platform::PortOut(kGcDataPort, at.mask);
      platform::MemRead(GraphicsAt(at.offset));
      platform::MemWrite(GraphicsAt(at.offset), pixels[i]);
    }
  } else if (Mode == 0x13) {
    CopyToWindow(static_cast<uint16_t>(y * kLinearBytesPerRow + x), pixels, count);
  } else {
    BiosPutPixels(y, x, count, pixels);
  }
}

void GraphicsDevice::GetRowUnbanked(int16_t y, int16_t x, int16_t count, uint8_t* buf) {
  int16_t skip = 0;
  if (!ClipRow(y, x, count, skip)) return;
  uint8_t* pixels = buf + skip;

  if (Mode == 0x11) {
    PlaneCursor at(static_cast<uint32_t>(y) * kSinglePlaneBytesPerRow, x);
    for (int i = 0; i < count; ++i, at.Advance()) {
      pixels[i] = (platform::MemRead(GraphicsAt(at.offset)) & at.mask) != 0 ? 1 : 0;
    }
  } else if (IsPlanarMode(Mode)) {
    // Read mode 0, one plane at a time: plane j's bit becomes bit j.
    PlaneCursor at(static_cast<uint32_t>(y) * (Width / 8), x);
    for (int i = 0; i < count; ++i, at.Advance()) {
      platform::PortOut(kGcIndexPort, kGcBitMask);
      platform::PortOut(kGcDataPort, at.mask);
      uint8_t colour = 0;
      for (uint8_t plane = 0; plane < 4; ++plane) {
        platform::PortOut(kGcIndexPort, kGcReadMapSelect);
        platform::PortOut(kGcDataPort, plane);
        if ((platform::MemRead(GraphicsAt(at.offset)) & at.mask) != 0) colour |= 0x10;
        colour >>= 1;
      }
      pixels[i] = colour;
    }
  } else if (Mode == 0x13) {
    CopyFromWindow(static_cast<uint16_t>(y * kLinearBytesPerRow + x), pixels, count);
  } else {
    BiosGetPixels(y, x, count, pixels);
  }
}

void GraphicsDevice::BiosPutPixels(int16_t y, int16_t x, int16_t count, const uint8_t* buf) {
  for (int i = 0; i < count; ++i) {
    uint8_t colour = buf[i];
    // Mode 0Fh keeps its two colour bits in planes 0 and 2.
    if (Mode == 0x0F && (colour & 0x02) != 0) colour = (colour & 0x01) | 0x04;
    Regs = {};
    Regs.set_ah(0x0C);
    Regs.set_al(colour);
    Regs.set_bh(0);
    Regs.cx = static_cast<uint16_t>(x + i);
    Regs.dx = static_cast<uint16_t>(y);
    CallVideoBios();
  }
}

void GraphicsDevice::BiosGetPixels(int16_t y, int16_t x, int16_t count, uint8_t* buf) {
  for (int i = 0; i < count; ++i) {
    Regs = {};
    Regs.set_ah(0x0D);
    Regs.set_bh(0);
    Regs.cx = static_cast<uint16_t>(x + i);
    Regs.dx = static_cast<uint16_t>(y);
    CallVideoBios();
    uint8_t colour = Regs.al();
    if (Mode == 0x0F) {
      colour = (colour & 0x04) != 0 ? ((colour & 0x01) | 0x02) : (colour & 0x01);
    }
    buf[i] = colour;
  }
}

}  // namespace zirconia
