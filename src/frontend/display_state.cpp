// Reads the adapter through its const accessors and the renderer.
#include "frontend/display_state.h"

#include "platform/machine.h"
#include "platform/render/render.h"
#include "platform/vga/vga.h"

namespace frontend {

uint8_t TextScreen::Character(int row, int column) const {
  return static_cast<uint8_t>(vga->TextCell(row, column) & 0xFF);
}

uint8_t TextScreen::Attribute(int row, int column) const {
  return static_cast<uint8_t>(vga->TextCell(row, column) >> 8);
}

TextScreen ReadTextScreen(const platform::Machine& machine) {
  const platform::Vga& vga = machine.vga();
  TextScreen screen;
  screen.vga = &vga;
  screen.modeName = platform::ModeDescription(vga);
  screen.text = vga.Mode().IsText();
  if (screen.text) {
    screen.columns = vga.TextColumns();
    screen.rows = vga.TextRows();
  }
  return screen;
}

void RenderDisplay(const platform::Machine& machine, int64_t frame, RgbPicture& picture) {
  platform::RgbImage image;
  platform::RenderScreen(machine.vga(), frame, image);
  picture.width = image.width;
  picture.height = image.height;
  picture.rgb.resize(image.pixels.size() * 3);
  uint8_t* out = picture.rgb.data();
  for (uint32_t pixel : image.pixels) {
    *out++ = static_cast<uint8_t>(pixel >> 16);
    *out++ = static_cast<uint8_t>(pixel >> 8);
    *out++ = static_cast<uint8_t>(pixel);
  }
}

std::string DisplayModeTitle(const platform::Machine& machine) {
  return platform::ModeDescription(machine.vga());
}

}  // namespace frontend
