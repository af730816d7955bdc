// Reads the adapter through its const accessors and the renderer.
#include "frontend/display_state.h"

#include "platform/machine.h"
#include "platform/render/render.h"
#include "platform/vga/vga.h"

namespace frontend {

namespace {

// A cell as the monitor shows it: rows that start below the line compare
// the frame on show latched come from the split screen at address 0.
uint16_t VisibleCell(const platform::Vga& vga, int row, int column) {
  const platform::Crtc& crtc = vga.crtc();
  const int cellHeight = crtc.CellHeight();
  const int splitLine = vga.Displayed().lineCompare + 1;
  const int splitRow = (splitLine + cellHeight - 1) / cellHeight;
  if (row < splitRow) return vga.TextCell(row, column);
  const uint32_t address =
      (uint32_t(row - splitRow) * uint32_t(crtc.Offset()) * 4 + uint32_t(column) * 2) &
      (platform::kTextMemoryBytes - 2);
  const uint8_t* text = vga.TextMemory();
  return static_cast<uint16_t>(text[address] | text[address + 1] << 8);
}

}  // namespace

uint8_t TextScreen::Character(int row, int column) const {
  return static_cast<uint8_t>(VisibleCell(*vga, row, column) & 0xFF);
}

uint8_t TextScreen::Attribute(int row, int column) const {
  return static_cast<uint8_t>(VisibleCell(*vga, row, column) >> 8);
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
