// Rows of the 256-colour modes above 0x13: one byte per pixel in a frame
// buffer larger than the 64 KB window, reached by moving VBE windows A and B
// together in steps of the mode's window granularity.
#include <algorithm>

#include "graphics/graphics_device.h"
#include "graphics/video_window.h"

namespace zirconia {

namespace {

constexpr uint16_t kVbeWindowControl = 0x4F05;
constexpr uint8_t kSetPosition = 0x00;
constexpr uint8_t kGetPosition = 0x01;
constexpr uint8_t kWindowA = 0x00;
constexpr uint8_t kWindowB = 0x01;
constexpr int32_t kLargestGranularityKb = 64;

}  // namespace

uint32_t GraphicsDevice::WindowBytes() const {
  // No VBE mode set has supplied a granularity (0), or one larger than the
  // window was reported: the window is then stepped a whole 64 KB at a time,
  // so every offset inside a step lies inside the window.
  if (Granularity <= 0 || Granularity > kLargestGranularityKb) return kWindowSize;
  return static_cast<uint32_t>(Granularity) << 10;
}

void GraphicsDevice::BankedRun(int16_t y, int16_t x, int16_t count,
                               const std::function<void(uint32_t, int, int)>& copy) {
  uint32_t offset = static_cast<uint32_t>(y) * Width + static_cast<uint32_t>(x);
  uint32_t windowBytes = WindowBytes();
  auto position = static_cast<uint16_t>(offset / windowBytes);
  SetBank(position);
  uint32_t windowOffset = offset % windowBytes;
  // The test is made with the mode's width, not the run's: a run that starts
  // within the window's last row of bytes always takes the two-piece path.
  if (windowOffset < kWindowSize - Width) {
    copy(windowOffset, 0, count);
    return;
  }
  // The run may cross the window's end: the rest goes to the start of the
  // next window step (which continues the frame buffer at 64 KB steps).
  int first = std::min<int>(static_cast<int>(kWindowSize - windowOffset), count);
  copy(windowOffset, 0, first);
  SetBank(static_cast<uint16_t>(position + 1));
  copy(0, first, count - first);
}

void GraphicsDevice::BankedPut(int16_t y, int16_t x, int16_t count, const uint8_t* buf) {
  BankedRun(y, x, count, [buf](uint32_t windowOffset, int runOffset, int bytes) {
    CopyToWindow(windowOffset, buf + runOffset, bytes);
  });
}

void GraphicsDevice::BankedGet(int16_t y, int16_t x, int16_t count, uint8_t* buf) {
  BankedRun(y, x, count, [buf](uint32_t windowOffset, int runOffset, int bytes) {
    CopyFromWindow(windowOffset, buf + runOffset, bytes);
  });
}

void GraphicsDevice::SetBank(uint16_t position) {
  // Both windows show the same part of the frame buffer, whichever of them
  // the adapter reads through and whichever it writes through.
  Regs = {};
  Regs.ax = kVbeWindowControl;
  Regs.set_bh(kSetPosition);
  Regs.set_bl(kWindowA);
  Regs.dx = position;
  CallVideoBios();
  Regs = {};
  Regs.ax = kVbeWindowControl;
  Regs.set_bh(kSetPosition);
  Regs.set_bl(kWindowB);
  Regs.dx = position;
  CallVideoBios();
  CheckVesa();
}

uint16_t GraphicsDevice::GetBank() {
  Regs = {};
  Regs.ax = kVbeWindowControl;
  Regs.set_bh(kGetPosition);
  Regs.set_bl(kWindowA);
  CallVideoBios();
  uint16_t position = Regs.dx;
  CheckVesa();
  return position;
}

}  // namespace zirconia
