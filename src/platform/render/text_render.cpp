// Text modes: the 400 scan lines of the screen, each the cell line it shows
// after the preset row scan. A row of cells is decoded once (colours after
// blink, the glyph's font block, the ninth-dot rule) and then drawn line by
// line: each glyph line's eight dots come from a table of pixel masks, so a
// cell line is eight selects between background and foreground with no
// per-dot shifting. The attribute controller's horizontal pixel panning
// moves the picture left by up to a cell; below the CRTC's line compare the
// split screen shows memory from address 0. The cursor is drawn over its
// cell on the lines of the CRTC's cursor start to end.
#include <algorithm>
#include <array>

#include "platform/render/render_internal.h"
#include "platform/vga/vga.h"

namespace platform {
namespace {

constexpr int kTextScanLines = 400;
constexpr int kMaxColumns = 80;

// For each glyph line, the mask of each of its eight dots (bit 7 first):
// all ones where the dot is lit.
struct DotMasks {
  alignas(32) std::array<std::array<uint32_t, 8>, 256> masks{};
  constexpr DotMasks() {
    for (int bits = 0; bits < 256; ++bits)
      for (int dot = 0; dot < 8; ++dot) masks[bits][dot] = (bits & (0x80 >> dot)) ? ~0u : 0u;
  }
};
constexpr DotMasks kDotMasks;

// One cell of the row being drawn.
struct Cell {
  const uint8_t* glyph;  // its character's 32 lines in font memory
  uint32_t background;
  uint32_t difference;  // foreground ^ background; 0 while blinked off
  uint32_t ninthMask;   // 1: the ninth dot repeats the eighth (line graphics)
  bool underline;       // mono attribute 01h/09h: the underline line lit
};

// The picture never overlaps the cells: `__restrict` lets the eight dots
// go out as vector stores without reloading the cell between them.
template <int Dots>
void DrawCellLine(const Cell* __restrict cells, int columns, int line, uint32_t* __restrict pixel,
                  bool underlineLine) {
  for (int c = 0; c < columns; ++c, pixel += Dots) {
    const Cell& cell = cells[c];
    const uint32_t background = cell.background;
    const uint32_t difference = cell.difference;
    unsigned bits = cell.glyph[line];
    if (underlineLine && cell.underline) bits = 0xFF;
    const uint32_t* mask = kDotMasks.masks[bits].data();
    for (int d = 0; d < 8; ++d) pixel[d] = background ^ (difference & mask[d]);
    if constexpr (Dots == 9) pixel[8] = background ^ (difference & (0u - (bits & cell.ninthMask)));
  }
}

// 40-column modes: each dot twice.
void DrawWideCellLine(const Cell* cells, int columns, int dots, int line, uint32_t* pixel,
                      bool underlineLine) {
  for (int c = 0; c < columns; ++c) {
    const Cell& cell = cells[c];
    unsigned bits = cell.glyph[line];
    if (underlineLine && cell.underline) bits = 0xFF;
    unsigned nine = bits << 1 | (bits & cell.ninthMask);
    for (int d = 0; d < dots; ++d) {
      uint32_t colour = cell.background ^ (cell.difference & (0u - ((nine >> (8 - d)) & 1)));
      *pixel++ = colour;
      *pixel++ = colour;
    }
  }
}

// A line moved left by `shift` dots (less than a cell): cells 1 to
// columns - 1 straight into the picture, the cut first cell and the
// incoming cell `columns` through a two-cell buffer.
void DrawPannedLine(const Cell* cells, int columns, int dots, int shift, int line, uint32_t* pixel,
                    bool underlineLine) {
  std::array<uint32_t, 18> ends{};
  if (dots == 9) {
    DrawCellLine<9>(cells + 1, columns - 1, line, pixel + dots - shift, underlineLine);
    DrawCellLine<9>(cells, 1, line, ends.data(), underlineLine);
    DrawCellLine<9>(cells + columns, 1, line, ends.data() + dots, underlineLine);
  } else {
    DrawCellLine<8>(cells + 1, columns - 1, line, pixel + dots - shift, underlineLine);
    DrawCellLine<8>(cells, 1, line, ends.data(), underlineLine);
    DrawCellLine<8>(cells + columns, 1, line, ends.data() + dots, underlineLine);
  }
  std::copy_n(ends.begin() + shift, dots - shift, pixel);
  std::copy_n(ends.begin() + dots, shift, pixel + columns * dots - shift);
}

}  // namespace

void RenderText(const Vga& vga, int64_t frame, RgbImage& out) {
  const VideoMode& mode = vga.Mode();
  const Crtc& crtc = vga.crtc();
  const AttributeController& attribute = vga.attribute();
  const Sequencer& sequencer = vga.sequencer();
  const int dots = sequencer.CharacterDots();
  const int columns = std::min(vga.TextColumns(), kMaxColumns);
  const bool wide = columns == 40;  // 40-column cells are doubled
  const int cellWidth = wide ? dots * 2 : dots;
  out.Resize(80 * dots, kTextScanLines);

  // Colours through the attribute palette, the DAC's pel mask and the DAC.
  std::array<uint32_t, 16> colours{};
  const uint8_t pixelMask = vga.dac().PixelMask();
  for (int i = 0; i < 16; ++i)
    colours[i] = DacToRgb(vga.dac().Color(attribute.DacIndex(static_cast<uint8_t>(i)) & pixelMask));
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
  const uint32_t pitch = uint32_t(crtc.Offset()) * 4;
  const uint8_t* text = vga.TextMemory();
  const uint8_t* fontA = vga.FontMemory() + FontBlockOffset(sequencer.FontBlockA());
  const uint8_t* fontB = vga.FontMemory() + FontBlockOffset(sequencer.FontBlockB());
  const int underline = mode.monochrome ? crtc.UnderlineLine() : -1;

  // Two windows of scan lines: the top one from the start address, moved up
  // by the preset row scan and left by the pixel panning, and, below the
  // CRTC's line compare, the split screen from address 0 at its first row
  // scan, panned too unless the attribute mode control's bit 5 says not.
  struct Window {
    int top;
    int bottom;  // one past the last scan line
    uint32_t start;
    int preset;
    int shift;  // horizontal panning in dots (the row is drawn a cell wider)
  };
  // What the hardware latched for the frame on show.
  const DisplayLatches latched = vga.Displayed();
  const int shift = wide ? 0 : AttributeController::PixelShiftOf(latched.panning, dots);
  // Lines past the CRTC's vertical display end show the border colour.
  const int shownLines = std::clamp(crtc.DisplayLines(), 0, kTextScanLines);
  const int split = std::min(latched.lineCompare + 1, shownLines);
  const bool splitPans = !(attribute.Register(AttributeController::kModeControl) & 0x20);
  const Window windows[2] = {
      {0, split, uint32_t{latched.startAddress} * 2, latched.presetRowScan & 0x1F, shift},
      {split, shownLines, 0, 0, splitPans ? shift : 0}};
  std::fill(out.pixels.begin() + static_cast<std::ptrdiff_t>(shownLines) * out.width,
            out.pixels.end(),
            DacToRgb(vga.dac().Color(attribute.Register(AttributeController::kOverscan))));

  std::array<Cell, kMaxColumns + 1> cells{};
  for (const Window& window : windows) {
    const int drawn = window.shift > 0 ? columns + 1 : columns;
    for (int y = window.top; y < window.bottom;) {
      const int scan = y - window.top + window.preset;
      const int row = scan / cellHeight;
      const uint32_t rowAddress = window.start + uint32_t(row) * pitch;
      for (int c = 0; c < drawn; ++c) {
        const uint32_t address = (rowAddress + c * 2u) & (kTextMemoryBytes - 2);
        const uint8_t code = text[address];
        const uint8_t attr = text[address + 1];
        uint32_t fg = colours[attr & 0x0F];
        const uint32_t bg = colours[blinkEnabled ? (attr >> 4) & 0x07 : attr >> 4];
        if (blinkEnabled && (attr & 0x80) && !blinkOn) fg = bg;
        Cell& cell = cells[c];
        cell.glyph = ((attr & 0x08) ? fontA : fontB) + code * kFontBytesPerChar;
        cell.background = bg;
        cell.difference = fg ^ bg;
        cell.ninthMask = lineGraphics && code >= 0xC0 && code <= 0xDF ? 1u : 0u;
        cell.underline = (attr & 0x07) == 0x01;
      }
      // The lines of this row that are on screen.
      for (int line = scan % cellHeight; line < cellHeight && y < window.bottom; ++line, ++y) {
        uint32_t* pixel = &out.pixels[static_cast<std::size_t>(y) * out.width];
        const bool underlineLine = line == underline;
        if (wide) {
          DrawWideCellLine(cells.data(), columns, dots, line, pixel, underlineLine);
        } else if (window.shift > 0) {
          DrawPannedLine(cells.data(), columns, dots, window.shift, line, pixel, underlineLine);
        } else if (dots == 9) {
          DrawCellLine<9>(cells.data(), columns, line, pixel, underlineLine);
        } else {
          DrawCellLine<8>(cells.data(), columns, line, pixel, underlineLine);
        }
      }
    }
  }

  // The cursor: its cell from the cursor location relative to each window's
  // start, shown in the cell's foreground colour in the first half of each
  // 16-frame cycle.
  const bool cursorOn = (frame / 8) % 2 == 0;
  const int cursorStart = crtc.CursorStartLine();
  const int cursorEnd = std::min(crtc.CursorEndLine(), cellHeight - 1);
  if (crtc.CursorDisabled() || !cursorOn || cursorStart > cursorEnd || pitch == 0) return;
  for (const Window& window : windows) {
    const int32_t relative = int32_t{crtc.CursorLocation()} - int32_t(window.start / 2);
    if (relative < 0 || window.top >= window.bottom) continue;
    const int cursorRow = relative / static_cast<int32_t>(pitch / 2);
    const int cursorColumn = relative % static_cast<int32_t>(pitch / 2);
    if (cursorColumn >= columns) continue;
    const uint32_t address =
        (window.start + cursorRow * pitch + cursorColumn * 2u) & (kTextMemoryBytes - 2);
    const uint32_t fg = colours[text[address + 1] & 0x0F];
    const int left = std::max(cursorColumn * cellWidth - window.shift, 0);
    const int right = std::min((cursorColumn + 1) * cellWidth - window.shift, out.width);
    for (int line = cursorStart; line <= cursorEnd && left < right; ++line) {
      const int y = window.top + cursorRow * cellHeight + line - window.preset;
      if (y < window.top || y >= window.bottom) continue;
      uint32_t* pixel = &out.pixels[static_cast<std::size_t>(y) * out.width];
      std::fill(pixel + left, pixel + right, fg);
    }
  }
}

}  // namespace platform
