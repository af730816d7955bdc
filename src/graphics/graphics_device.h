// The graphics device: opens a mode of ModeTable, keeps a clipping viewport,
// loads the palette, and moves rows of pixels to and from the screen across
// the linear, banked VESA, planar, single-plane and BIOS paths.
//
// Every video BIOS and VBE call goes through the Regs register block and
// INT 10h; the palette goes through the DAC ports; pixels go to the A000h
// window. Every failure ends the program through the virtual Error.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "graphics/device_colour.h"
#include "platform/pc.h"

namespace zirconia {

struct ModeEntry {
  uint16_t Mode = 0;
  uint16_t Width = 0;
  uint16_t Height = 0;
  uint8_t Bits = 0;
};

constexpr std::size_t kModeCount = 23;
// The design names the table ModeTable, like the types it holds.
// NOLINTNEXTLINE(readability-identifier-naming)
extern const std::array<ModeEntry, kModeCount> ModeTable;
// The row of ModeTable for `mode` (the viewers' six 256-colour modes among
// them). A mode the table does not hold gives an all-zero entry, which Init
// refuses with error 202.
const ModeEntry& FindMode(uint16_t mode);

// The DAC register that logical colour `index` of `mode` shows through, for
// the CGA and EGA modes that remap their colours; false when the mode has no
// colour of that index. Modes without a map use the low byte of the index.
bool PaletteMapRegister(uint16_t mode, uint16_t index, uint8_t& dacRegister);
bool HasPaletteMap(uint16_t mode);

// Error codes of the device. 203 is left out: it is the run time's heap
// overflow, and a report must say which of the two happened.
constexpr int16_t kErrorNoVesa = 200;
constexpr int16_t kErrorVesa = 201;
constexpr int16_t kErrorViewport = 202;
constexpr int16_t kErrorCharSize = 204;
constexpr int16_t kErrorFont = 205;
// The exit code after a device error: the device halts once its message
// is out.
constexpr int kExitGraphicsError = 0;

class GraphicsDevice {
 public:
  // The constructor and destructor of the object: open a mode, close it.
  void Init(ModeEntry entry, bool clear);

  // The ten virtual operations, in the order of their slots.
  virtual void Done();
  virtual void SetMode(uint16_t mode, bool clear);
  virtual uint16_t GetMode();
  virtual void PutRow(int16_t y, int16_t x, int16_t count, const uint8_t* buf);
  virtual void GetRow(int16_t y, int16_t x, int16_t count, uint8_t* buf);
  virtual void SetPaletteEntry(uint16_t index, DeviceColour colour);
  virtual void GetPaletteEntry(uint16_t index, DeviceColour& colour);
  [[noreturn]] virtual void Error(std::string_view source, int16_t code, std::string_view message);
  virtual void SetBank(uint16_t position);
  virtual uint16_t GetBank();

  virtual ~GraphicsDevice() = default;

  // Plain operations.
  void SetPalette(const DeviceColour* table, uint16_t high);
  void SetViewport(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
  void ClearViewport();
  void SetFont(platform::FarPtr font, int16_t charWidth, int16_t charHeight);
  void SetStyle(uint8_t kind, const void* data = nullptr);
  int16_t ViewMaxX() const;
  int16_t ViewMaxY() const;
  int16_t MaxX() const;
  int16_t MaxY() const;
  uint8_t GetBits() const;
  bool CheckVesa();
  void SetGranularity(uint16_t value);
  bool ClipRow(int16_t& y, int16_t& x, int16_t& count, int16_t& skip) const;
  // PutRow for rows of pictures of any size up to 65535 pixels each way:
  // the position and length are cut to the viewport in full integers
  // first, so what reaches PutRow always fits its 16-bit arguments.
  void PutWideRow(int32_t y, int32_t x, uint32_t count, const uint8_t* buf);
  void PutRowUnbanked(int16_t y, int16_t x, int16_t count, const uint8_t* buf);
  void GetRowUnbanked(int16_t y, int16_t x, int16_t count, uint8_t* buf);

  // Fields, in order.
  uint16_t Mode = 0, Width = 0, Height = 0;
  uint8_t Bits = 0;
  uint16_t SavedMode = 0;
  platform::FarPtr Font{};
  uint8_t StyleKind = 0;
  const void* StyleData = nullptr;
  int16_t CharWidth = 0, CharHeight = 0;
  int16_t ViewX1 = 0, ViewY1 = 0, ViewX2 = 0, ViewY2 = 0;
  uint8_t ColourMask = 0;
  uint8_t BackColour = 0;
  platform::Registers Regs{};
  int32_t Granularity = 0;
  std::array<uint8_t, 256> ModeInfo{};
  bool IsOpen = false;  // Done on a device that is not open changes nothing

 private:
  // One INT 10h call with the inputs placed in Regs; outputs are left there.
  void CallVideoBios();
  // The bytes of one window position, as the banked path uses it.
  uint32_t WindowBytes() const;
  void BankedPut(int16_t y, int16_t x, int16_t count, const uint8_t* buf);
  void BankedGet(int16_t y, int16_t x, int16_t count, uint8_t* buf);
  // Positions the window for a run of `count` pixels at (y, x) and calls
  // copy(windowOffset, runOffset, bytes) for its one or two pieces.
  void BankedRun(int16_t y, int16_t x, int16_t count,
                 const std::function<void(uint32_t, int, int)>& copy);
  void BiosPutPixels(int16_t y, int16_t x, int16_t count, const uint8_t* buf);
  void BiosGetPixels(int16_t y, int16_t x, int16_t count, uint8_t* buf);
};

}  // namespace zirconia
