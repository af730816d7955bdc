// What a monitor attached to the machine shows, read the way the front ends
// need it: whether a text mode is up, its visible cells, a name for the mode,
// and the picture itself. The front ends see only the adapter, never program
// state.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/png_writer.h"

namespace platform {
class Machine;
class Vga;
}  // namespace platform

namespace frontend {

// The visible text cells, from the display start address with the CRTC's
// row pitch, as many rows as the cell height fits into the screen; rows
// below a split screen (the line compare) from address 0.
struct TextScreen {
  bool text = false;  // false in a graphics mode
  int columns = 0;
  int rows = 0;
  std::string modeName;  // e.g. "graphics mode 13h 320x200x256"
  const platform::Vga* vga = nullptr;

  // (character, attribute) of a 0-based row and column.
  uint8_t Character(int row, int column) const;
  uint8_t Attribute(int row, int column) const;
};

TextScreen ReadTextScreen(const platform::Machine& machine);

// The display at `frame` (blink phases follow the frame count): text modes
// at 720x400 or 640x400 as the adapter's cell width says, graphics modes at
// their own resolution.
void RenderDisplay(const platform::Machine& machine, int64_t frame, RgbPicture& picture);

// The current mode in words, for window titles.
std::string DisplayModeTitle(const platform::Machine& machine);

}  // namespace frontend
