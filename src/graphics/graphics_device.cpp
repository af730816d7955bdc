// Opening and closing a graphics mode, the viewport and the device's error
// report. The mode is set through the video BIOS below 0x100 and through VBE
// from 0x100 on; the current mode is always read back through VBE.
#include "graphics/graphics_device.h"

#include <algorithm>
#include <string>

namespace zirconia {

namespace {

constexpr uint8_t kVideoInterrupt = 0x10;
constexpr uint16_t kFirstVbeMode = 0x100;
constexpr uint16_t kVbeModeInfo = 0x4F01;
constexpr uint16_t kVbeSetMode = 0x4F02;
constexpr uint16_t kVbeCurrentMode = 0x4F03;
constexpr uint16_t kVbeKeepMemory = 0x8000;
constexpr uint8_t kBiosKeepMemory = 0x80;
constexpr std::size_t kModeInfoBytes = 256;
constexpr std::size_t kGranularityOffset = 4;  // the window granularity word, in KB
constexpr std::size_t kMaxStringLength = 255;
constexpr std::size_t kClearRowBytes = 1280;  // the widest mode of the table

}  // namespace

void GraphicsDevice::CallVideoBios() {
  platform::Interrupt(kVideoInterrupt, Regs);
}

void GraphicsDevice::Init(ModeEntry entry, bool clear) {
  // The ROM's 8x8 character bitmaps become the device's font.
  Regs = {};
  Regs.ax = 0x1130;
  Regs.set_bh(0x03);
  CallVideoBios();
  SetFont(platform::FarPtr{Regs.bp, Regs.es}, 8, 8);

  SavedMode = GetMode();
  bool alreadyCurrent = SavedMode == entry.Mode;
  if (!alreadyCurrent) SetMode(entry.Mode, clear);
  IsOpen = true;  // from here on the mode is ours to give back

  Mode = entry.Mode;
  Width = entry.Width;
  Height = entry.Height;
  Bits = entry.Bits;
  SetStyle(0);
  SetViewport(0, 0, MaxX(), MaxY());
  ColourMask = static_cast<uint8_t>((1u << std::min<unsigned>(Bits, 8)) - 1);
  BackColour = 0;
  // A mode set has cleared the screen already; an open mode is cleared here.
  if (alreadyCurrent && clear) ClearViewport();
  SetPaletteEntry(ColourMask, DeviceColour{63, 63, 63});
}

void GraphicsDevice::Done() {
  if (!IsOpen) return;
  if (GetMode() != SavedMode) SetMode(SavedMode, true);
  IsOpen = false;
}

void GraphicsDevice::SetMode(uint16_t mode, bool clear) {
  if (mode < kFirstVbeMode) {
    // The BIOS reports nothing about the outcome of a mode set.
    Regs = {};
    Regs.ax = static_cast<uint8_t>(mode) | (clear ? 0 : kBiosKeepMemory);
    CallVideoBios();
    return;
  }
  // The VBE BIOS fills the mode information in conventional memory.
  {
    const platform::HeapBlock block(kModeInfoBytes);
    const platform::FarPtr address = platform::AddressOf(block.bytes());
    platform::MemFill(address, 0, kModeInfoBytes);
    Regs = {};
    Regs.ax = kVbeModeInfo;
    Regs.cx = mode;
    Regs.es = address.segment;
    Regs.di = address.offset;
    CallVideoBios();
    platform::MemCopyOut(ModeInfo.data(), address, kModeInfoBytes);
  }
  if (CheckVesa()) return;

  Regs = {};
  Regs.ax = kVbeSetMode;
  Regs.bx = clear ? mode : static_cast<uint16_t>(mode | kVbeKeepMemory);
  CallVideoBios();
  if (CheckVesa()) return;
  SetGranularity(
      static_cast<uint16_t>(ModeInfo[kGranularityOffset] | ModeInfo[kGranularityOffset + 1] << 8));
}

uint16_t GraphicsDevice::GetMode() {
  Regs = {};
  Regs.ax = kVbeCurrentMode;
  CallVideoBios();
  CheckVesa();
  return Regs.bx;
}

bool GraphicsDevice::CheckVesa() {
  if (Regs.al() != 0x4F) {
    Error("Graphics", kErrorNoVesa, "Vesa not supported!");
  }
  if (Regs.ah() == 0x01) {
    Error("Graphics", kErrorVesa, "Vesa error!");
  }
  return false;  // 00h and the other statuses count as success
}

void GraphicsDevice::SetGranularity(uint16_t value) {
  Granularity = value;
}

void GraphicsDevice::Error(std::string_view source, int16_t code, std::string_view message) {
  // Through the BIOS, so the message shows in whatever mode is current.
  platform::SetDirectVideo(false);
  platform::WriteText(source.substr(0, kMaxStringLength));
  platform::WriteText(" : ");
  platform::WriteText(std::to_string(code));
  platform::WriteText(" : ");
  platform::WriteText(message.substr(0, kMaxStringLength));
  platform::EndProgram(kExitGraphicsError);
}

void GraphicsDevice::SetViewport(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  bool invalid =
      x1 < 0 || y1 < 0 || x2 < 0 || y2 < 0 || x1 > x2 || y1 > y2 || x2 >= Width || y2 >= Height;
  if (invalid) Error("Graphics", kErrorViewport, "Invalid viewport");
  ViewX1 = x1;
  ViewY1 = y1;
  ViewX2 = x2;
  ViewY2 = y2;
}

void GraphicsDevice::ClearViewport() {
  std::array<uint8_t, kClearRowBytes> row;
  row.fill(BackColour);
  // Rows wider than the buffer (only a hand-made mode entry has them) go in
  // pieces, so no piece reads past the buffer.
  const int width = ViewMaxX() + 1;
  for (int16_t r = 0; r <= ViewMaxY(); ++r) {
    for (int x = 0; x < width; x += static_cast<int>(kClearRowBytes)) {
      int piece = std::min<int>(width - x, static_cast<int>(kClearRowBytes));
      PutRow(r, static_cast<int16_t>(x), static_cast<int16_t>(piece), row.data());
    }
  }
}

void GraphicsDevice::SetFont(platform::FarPtr font, int16_t charWidth, int16_t charHeight) {
  if (font.IsNull()) Error("Graphics", kErrorFont, "Invalid font");
  if (charWidth == 0 || charHeight == 0)
    Error("Graphics", kErrorCharSize, "Invalid character size");
  Font = font;
  CharWidth = charWidth;
  CharHeight = charHeight;
}

void GraphicsDevice::SetStyle(uint8_t kind, const void* data) {
  if (kind == 0) {
    StyleKind = 0;
  } else if (kind == 0xFF) {
    StyleData = data;
    StyleKind = 0xFF;
  }
}

int16_t GraphicsDevice::ViewMaxX() const {
  return static_cast<int16_t>(ViewX2 - ViewX1);
}
int16_t GraphicsDevice::ViewMaxY() const {
  return static_cast<int16_t>(ViewY2 - ViewY1);
}
int16_t GraphicsDevice::MaxX() const {
  return static_cast<int16_t>(Width - 1);
}
int16_t GraphicsDevice::MaxY() const {
  return static_cast<int16_t>(Height - 1);
}
uint8_t GraphicsDevice::GetBits() const {
  return Bits;
}

}  // namespace zirconia
