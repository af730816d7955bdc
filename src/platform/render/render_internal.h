// The renderer's two halves, called by RenderScreen.
#pragma once

#include "platform/render/render.h"

namespace platform {

void RenderText(const Vga& vga, int64_t frame, RgbImage& out);
void RenderGraphics(const Vga& vga, RgbImage& out);

}  // namespace platform
