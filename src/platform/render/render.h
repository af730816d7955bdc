// What the monitor shows: the adapter's state turned into an RGB picture.
//
//   RenderScreen(vga, frame, image)   the picture of display frame `frame`
//   ModeDescription(vga)              one line naming the mode, for text dumps
//
// Text modes come out at 720x400 with 9-dot cells or 640x400 with 8-dot
// cells, as the sequencer's clocking mode says (40-column modes double each
// dot); with the attribute controller's line-graphics bit the ninth column
// repeats the eighth for C0h-DFh, otherwise it is background. Glyphs come
// from font memory (plane 2), from the block of character map A for
// attributes with bit 3 set and of map B for the others. The cell height is
// the CRTC's maximum scan line (1 to 32 lines; 16 in 80x25, 8 in 80x50); the
// preset row scan moves the page up by that many scan lines and the
// attribute controller's horizontal pixel panning moves it left by up to a
// cell (80-column modes; the cells after the 80th come in); below the CRTC's
// line compare the split screen shows memory from address 0; colours go
// through the attribute palette and the DAC. Blinking characters (attribute bit 7 with blink
// enabled) toggle every 16 frames, the cursor every 8, both visible in the first half of the cycle.
// Graphics modes come out at their own resolution: 256-colour modes through
// the DAC, 16-colour and CGA modes through the attribute palette and the DAC,
// direct-colour modes straight from their pixels' colour fields.
//
// The frame number counts the display's frames from the machine's start
// (Vga::DisplayFrame, at the mode's rate); the renderer shows the register
// values the adapter latched for the frame on show (Vga::Displayed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vga/dac.h"

namespace platform {

class Vga;

// Pixels as 0x00RRGGBB, rows top first.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  void Resize(int w, int h) {
    width = w;
    height = h;
    pixels.resize(static_cast<std::size_t>(w) * h);
  }
};

void RenderScreen(const Vga& vga, int64_t frame, RgbImage& out);

// "text mode 03h 80x25", "graphics mode 101h 640x480x256" or
// "graphics mode 112h 640x480, 24-bit colour".
std::string ModeDescription(const Vga& vga);

// A DAC colour (6-bit levels) as 0x00RRGGBB, each level stretched to 8 bits.
constexpr uint32_t DacToRgb(DacColor color) {
  auto eight = [](uint8_t v) -> uint32_t { return static_cast<uint32_t>((v << 2) | (v >> 4)); };
  return eight(color.red) << 16 | eight(color.green) << 8 | eight(color.blue);
}

}  // namespace platform
