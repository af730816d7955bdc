// Text modes: for each scan line of the 400-line screen, the row and cell
// line it shows (after the preset row scan), then each cell's font line
// expanded to 8 or 9 dots in the cell's colours. The cursor is drawn over
// its cell on the lines of the CRTC's cursor start to end.
#include <algorithm>
#include <array>
#include <vector>

#include "platform/render/render_internal.h"
#include "platform/vga/vga.h"

namespace platform {
namespace {

constexpr int kTextScanLines = 400;

}  // namespace

void RenderText(const Vga& vga, int64_t frame, RgbImage& out, const RenderOptions& /*options*/) {
  const VideoMode& mode = vga.Mode();
  const Crtc& crtc = vga.crtc();
  const AttributeController& attribute = vga.attribute();
  const int dots = vga.sequencer().CharacterDots();
  const int columns = vga.TextColumns();
  const int cellWidth = columns == 40 ? dots * 2 : dots;  // 40-column cells are doubled
  out.Resize(80 * dots, kTextScanLines);

  std::array<uint32_t, 16> colours{};
  for (int i = 0; i < 16; ++i)
    colours[i] = DacToRgb(vga.dac().Color(attribute.DacIndex(static_cast<uint8_t>(i))));
  if (!attribute.VideoEnabled()) {
    uint32_t overscan =
        DacToRgb(vga.dac().Color(attribute.Register(AttributeController::kOverscan)));
    std::fill(out.pixels.begin(), out.pixels.end(), overscan);
    return;
  }

  const bool blinkEnabled = attribute.BlinkEnabled();
  const bool blinkOn = (frame / 16) % 2 == 0;
  const bool lineGraphics = attribute.LineGraphics() && dots == 9;
  const int cellHeight = crtc.CellHeight();
  const int preset = crtc.PresetRowScan();
  const uint32_t start = uint32_t{crtc.StartAddress()} * 2;
  const uint32_t pitch = uint32_t(crtc.Offset()) * 4;
  const uint8_t* text = vga.TextMemory();
  const uint8_t* font = vga.FontMemory();
  const int underline = mode.monochrome ? crtc.UnderlineLine() : -1;

  // Horizontal panning: with 9-dot cells 8 is no shift and 0-7 shift 1-8
  // dots; with 8-dot cells 0-7 shift 0-7. Lines after the line compare
  // show memory from address 0 with no preset row scan, and without the
  // panning when mode control bit 5 asks for that.
  const int panRegister = attribute.Register(AttributeController::kPanning) & 0x0F;
  const int pan =
      (dots == 9 ? (panRegister < 8 ? panRegister + 1 : 0) : (panRegister < 8 ? panRegister : 0)) *
      (cellWidth / dots);
  const bool panTopOnly = attribute.Register(AttributeController::kModeControl) & 0x20;
  const int lineCompare =
      crtc.Register(0x18) | (crtc.Register(0x07) & 0x10) << 4 | (crtc.Register(0x09) & 0x40) << 3;
  std::vector<uint32_t> lineBuffer(static_cast<std::size_t>(columns + 1) * cellWidth);

  for (int y = 0; y < kTextScanLines; ++y) {
    const bool lower = y > lineCompare;
    const int scan = lower ? y - lineCompare - 1 : y + preset;
    const int row = scan / cellHeight;
    const int line = scan % cellHeight;
    const uint32_t rowAddress = (lower ? 0 : start) + uint32_t(row) * pitch;
    const int linePan = lower && panTopOnly ? 0 : pan;
    uint32_t* pixel = lineBuffer.data();
    for (int c = 0; c <= columns; ++c) {
      const uint32_t address = (rowAddress + c * 2u) & (kTextMemoryBytes - 2);
      const uint8_t code = text[address];
      const uint8_t attr = text[address + 1];
      uint32_t fg = colours[attr & 0x0F];
      const uint32_t bg = colours[blinkEnabled ? (attr >> 4) & 0x07 : attr >> 4];
      if (blinkEnabled && (attr & 0x80) && !blinkOn) fg = bg;
      unsigned bits = line < kFontBytesPerChar ? font[code * kFontBytesPerChar + line] : 0;
      if (line == underline && (attr & 0x07) == 0x01) bits = 0xFF;
      // Nine dots as a 9-bit pattern, bit 8 the leftmost.
      bits <<= 1;
      if (lineGraphics && code >= 0xC0 && code <= 0xDF) bits |= (bits >> 1) & 1;
      const uint32_t diff = fg ^ bg;
      if (cellWidth == dots) {
        for (int d = 0; d < dots; ++d) pixel[d] = bg ^ (diff & (0u - ((bits >> (8 - d)) & 1)));
      } else {
        for (int d = 0; d < dots; ++d)
          pixel[2 * d] = pixel[2 * d + 1] = bg ^ (diff & (0u - ((bits >> (8 - d)) & 1)));
      }
      pixel += cellWidth;
    }
    std::copy_n(lineBuffer.begin() + linePan, out.width,
                out.pixels.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
  }

  // The cursor: its cell from the cursor location relative to the display
  // start, shown in the cell's foreground colour in the first half of each
  // 16-frame cycle.
  const bool cursorOn = (frame / 8) % 2 == 0;
  const int cursorStart = crtc.CursorStartLine();
  const int cursorEnd = std::min(crtc.CursorEndLine(), cellHeight - 1);
  if (crtc.CursorDisabled() || !cursorOn || cursorStart > cursorEnd || pitch == 0) return;
  const int32_t relative = int32_t{crtc.CursorLocation()} - crtc.StartAddress();
  if (relative < 0) return;
  const int cursorRow = relative / static_cast<int32_t>(pitch / 2);
  const int cursorColumn = relative % static_cast<int32_t>(pitch / 2);
  if (cursorColumn >= columns) return;
  const uint32_t address = (start + cursorRow * pitch + cursorColumn * 2u) & (kTextMemoryBytes - 2);
  const uint32_t fg = colours[text[address + 1] & 0x0F];
  for (int line = cursorStart; line <= cursorEnd; ++line) {
    const int y = cursorRow * cellHeight + line - preset;
    if (y < 0 || y >= kTextScanLines) continue;
    uint32_t* pixel =
        &out.pixels[static_cast<std::size_t>(y) * out.width + cursorColumn * cellWidth];
    std::fill(pixel, pixel + cellWidth, fg);
  }
}

}  // namespace platform
