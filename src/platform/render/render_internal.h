// The renderer's two halves, called by RenderScreen.
#pragma once

#include <cstdint>

#include "platform/render/render.h"

namespace platform {

// How text lines are drawn: in the fastest form the processor has, or a
// cell at a time (the form every processor has, which tests hold the
// faster ones to).
enum class TextDrawing : uint8_t { Fastest, CellByCell };

void RenderText(const Vga& vga, int64_t frame, RgbImage& out,
                TextDrawing drawing = TextDrawing::Fastest);
void RenderGraphics(const Vga& vga, RgbImage& out);

}  // namespace platform
