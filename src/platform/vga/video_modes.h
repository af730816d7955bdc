// The video modes the adapter and its BIOS know: one row per mode with the
// memory layout the adapter uses for it, its geometry, and the palettes a
// mode set loads. The BIOS programs the adapter from a row; the renderer
// and the A000h window read the current row to interpret video memory.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

// How video memory holds the picture of a mode.
enum class MemoryModel : uint8_t {
  Text,     // character/attribute cells in the text buffer at B800h
  Cga4,     // 2 bits per pixel at B800h, even rows at 0000h, odd rows at 2000h
  Cga2,     // 1 bit per pixel at B800h, interleaved the same way
  Planar,   // four 64 KB bit planes behind the Graphics Controller
  Linear8,  // one byte per pixel; mode 13h directly, larger modes banked
  Packed4,  // one byte per pixel holding a 16-colour value (BIOS pixel access)
  Direct,   // red, green and blue fields of 15, 16, 24 or 32-bit pixels, no DAC
};

// Where a colour field sits in a direct-colour pixel: its width in bits and
// the bit it starts at.
struct ColourField {
  uint8_t size = 0;
  uint8_t position = 0;
};

// The fields of a direct-colour pixel; the reserved bits are not shown.
struct PixelMasks {
  ColourField red;
  ColourField green;
  ColourField blue;
  ColourField reserved;
};

// The DAC table a mode set loads.
enum class DacTable : uint8_t {
  Ega64,   // registers 0-3Fh as rgbRGB bits (text, EGA and VGA 16-colour modes)
  Cga64,   // registers 0-3Fh as CGA colours: bit 4 intensity, bits 0-2 RGB
  Mono64,  // registers 0-3Fh as grey: bit 3 video, bit 4 intensity
  Vga256,  // the 256-colour default: 16 colours, 16 greys, hue ramps
};

struct VideoMode {
  uint16_t number = 0;  // BIOS mode (below 100h) or VBE mode
  MemoryModel model = MemoryModel::Text;
  uint16_t width = 0;   // pixels; text modes: 720 (9-dot cells) or 360 (40 columns)
  uint16_t height = 0;  // pixels (scan lines shown)
  uint8_t bits = 0;     // bits per pixel; 4 in text modes (16 colours)
  uint8_t columns = 0;  // text columns (BIOS character grid in graphics modes)
  uint8_t rows = 0;     // text rows
  uint8_t charHeight = 0;
  DacTable dac = DacTable::Ega64;
  std::array<uint8_t, 16> attributePalette{};
  uint8_t modeControl = 0;       // attribute controller register 10h
  uint8_t colorPlaneEnable = 0;  // attribute controller register 12h
  bool vbe = false;              // a VBE mode number (set through 4F02h)
  bool monochrome = false;       // mono attributes (mode 7)
  PixelMasks masks{};            // direct-colour modes only

  bool IsText() const { return model == MemoryModel::Text; }
  // Modes whose pixels are bytes of linear memory (whole bytes a pixel).
  bool UsesLinearMemory() const {
    return model == MemoryModel::Linear8 || model == MemoryModel::Packed4 ||
           model == MemoryModel::Direct;
  }
  // Graphics modes whose A000h window moves with the VBE window position.
  bool IsBanked() const { return UsesLinearMemory() && number != 0x13; }
  // Bytes of linear memory a pixel takes (15-bit pixels take two).
  uint32_t BytesPerPixel() const { return (uint32_t{bits} + 7) / 8; }
  // The scan line length a mode set gives a linear-memory mode.
  uint32_t BytesPerScanLine() const { return uint32_t{width} * BytesPerPixel(); }
};

// What a linear-memory mode shows of video memory: the scan line length in
// bytes and the first pixel shown (VBE 4F06h and 4F07h move them). A mode set
// starts at the mode's own line length and pixel 0 of line 0.
struct LinearDisplay {
  uint32_t scanLineBytes = 0;
  uint32_t firstPixel = 0;
  uint32_t firstLine = 0;

  // The byte of linear memory the top left pixel comes from.
  uint64_t StartAddress(const VideoMode& mode) const {
    return uint64_t{firstLine} * scanLineBytes + uint64_t{firstPixel} * mode.BytesPerPixel();
  }
};

// The row of a mode number, or nullptr when the adapter has no such mode.
const VideoMode* FindVideoMode(uint16_t number);

}  // namespace platform
