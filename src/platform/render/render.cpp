// Dispatch by mode kind, and the mode's name for dumps.
#include "platform/render/render.h"

#include <cstdio>

#include "platform/render/render_internal.h"
#include "platform/vga/vga.h"

namespace platform {

void RenderScreen(const Vga& vga, int64_t frame, RgbImage& out) {
  if (vga.Mode().IsText()) {
    RenderText(vga, frame, out);
  } else {
    RenderGraphics(vga, out);
  }
}

std::string ModeDescription(const Vga& vga) {
  const VideoMode& mode = vga.Mode();
  char line[64];
  if (mode.IsText()) {
    std::snprintf(line, sizeof line, "text mode %02Xh %dx%d", mode.number, vga.TextColumns(),
                  vga.TextRows());
  } else if (mode.model == MemoryModel::Direct) {
    std::snprintf(line, sizeof line, "graphics mode %02Xh %dx%d, %d-bit colour", mode.number,
                  mode.width, mode.height, mode.bits);
  } else {
    std::snprintf(line, sizeof line, "graphics mode %02Xh %dx%dx%d", mode.number, mode.width,
                  mode.height, 1 << mode.bits);
  }
  return line;
}

}  // namespace platform
