// Text modes: the 400 scan lines of the screen, each the cell line it shows
// after the preset row scan. A row of cells is decoded once (colours after
// blink, the glyph's font block, the ninth-dot rule) and then drawn a cell
// at a time down the row's lines (line by line when panned or in 40
// columns): each glyph line's eight dots come from a table of pixel masks,
// so a cell line is eight selects between background and foreground with no
// per-dot shifting. The attribute controller's horizontal pixel panning
// moves the picture left by up to a cell; below the CRTC's line compare the
// split screen shows memory from address 0. The cursor is drawn over its
// cell on the lines of the CRTC's cursor start to end.
#include <algorithm>
#include <array>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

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
inline void DrawCellLineBody(const Cell* __restrict cells, int columns, int line,
                             uint32_t* __restrict pixel, bool underlineLine) {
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

template <int Dots>
void DrawCellLine(const Cell* __restrict cells, int columns, int line, uint32_t* __restrict pixel,
                  bool underlineLine) {
  DrawCellLineBody<Dots>(cells, columns, line, pixel, underlineLine);
}

// Lines `first` to `first + count - 1` of a row of cells, a cell at a time
// down its lines: a cell's colours are loaded once for all its lines, so a
// cell line is a glyph byte, its mask and one AND, one XOR and one store.
// Lines are `pitch` pixels apart; `underline` is the line that mono
// underlined cells light (or -1).
template <int Dots>
inline void DrawRowBody(const Cell* __restrict cells, int columns, int first, int count,
                        uint32_t* __restrict pixel, std::size_t pitch, int underline) {
  for (int c = 0; c < columns; ++c, pixel += Dots) {
    const Cell& cell = cells[c];
    const uint32_t background = cell.background;
    const uint32_t difference = cell.difference;
    const uint8_t* glyph = cell.glyph + first;
    const int lit = cell.underline ? underline - first : -1;
    uint32_t* at = pixel;
    for (int l = 0; l < count; ++l, at += pitch) {
      const unsigned bits = l == lit ? 0xFFu : glyph[l];
      const uint32_t* mask = kDotMasks.masks[bits].data();
      for (int d = 0; d < 8; ++d) at[d] = background ^ (difference & mask[d]);
      if constexpr (Dots == 9) at[8] = background ^ (difference & (0u - (bits & cell.ninthMask)));
    }
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same where the processor has AVX2: a cell line's eight dots are one
// 32-byte vector.
template <int Dots>
__attribute__((target("avx2"))) void DrawRowAvx2(const Cell* __restrict cells, int columns,
                                                 int first, int count, uint32_t* __restrict pixel,
                                                 std::size_t pitch, int underline) {
  for (int c = 0; c < columns; ++c, pixel += Dots) {
    const Cell& cell = cells[c];
    const __m256i background = _mm256_set1_epi32(static_cast<int>(cell.background));
    const __m256i difference = _mm256_set1_epi32(static_cast<int>(cell.difference));
    const uint8_t* glyph = cell.glyph + first;
    const int lit = cell.underline ? underline - first : -1;
    uint32_t* at = pixel;
    for (int l = 0; l < count; ++l, at += pitch) {
      const unsigned bits = l == lit ? 0xFFu : glyph[l];
      const __m256i mask =
          _mm256_load_si256(reinterpret_cast<const __m256i*>(kDotMasks.masks[bits].data()));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(at),
                          _mm256_xor_si256(background, _mm256_and_si256(difference, mask)));
      if constexpr (Dots == 9)
        at[8] = cell.background ^ (cell.difference & (0u - (bits & cell.ninthMask)));
    }
  }
}

// With AVX-512 a 9-dot cell line is one masked 9-lane store: the eighth
// dot's lane and the ninth's come from the same mask line.
__attribute__((target("avx512f"))) void DrawRow9Avx512(const Cell* __restrict cells, int columns,
                                                       int first, int count,
                                                       uint32_t* __restrict pixel,
                                                       std::size_t pitch, int underline) {
  const __mmask16 nineLanes = 0x1FF;
  for (int c = 0; c < columns; ++c, pixel += 9) {
    const Cell& cell = cells[c];
    const __m512i background = _mm512_set1_epi32(static_cast<int>(cell.background));
    const __m512i difference = _mm512_set1_epi32(static_cast<int>(cell.difference));
    const uint8_t* glyph = cell.glyph + first;
    const int lit = cell.underline ? underline - first : -1;
    const unsigned ninth = cell.ninthMask;
    uint32_t* at = pixel;
    for (int l = 0; l < count; ++l, at += pitch) {
      const unsigned bits = l == lit ? 0xFFu : glyph[l];
      __m512i mask = _mm512_castsi256_si512(
          _mm256_load_si256(reinterpret_cast<const __m256i*>(kDotMasks.masks[bits].data())));
      mask = _mm512_mask_set1_epi32(mask, 0x100, static_cast<int>(0u - (bits & ninth)));
      _mm512_mask_storeu_epi32(at, nineLanes,
                               _mm512_xor_si512(background, _mm512_and_si512(difference, mask)));
    }
  }
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
const bool kHasAvx512 = __builtin_cpu_supports("avx512f");
#endif

template <int Dots>
void DrawRow(const Cell* cells, int columns, int first, int count, uint32_t* pixel,
             std::size_t pitch, int underline) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (Dots == 9 && kHasAvx512) {
    DrawRow9Avx512(cells, columns, first, count, pixel, pitch, underline);
    return;
  }
  if (kHasAvx2) {
    DrawRowAvx2<Dots>(cells, columns, first, count, pixel, pitch, underline);
    return;
  }
#endif
  DrawRowBody<Dots>(cells, columns, first, count, pixel, pitch, underline);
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
      const int first = scan % cellHeight;
      const int count = std::min(cellHeight - first, window.bottom - y);
      if (!wide && window.shift == 0) {
        uint32_t* pixel = &out.pixels[static_cast<std::size_t>(y) * out.width];
        const auto pitch = static_cast<std::size_t>(out.width);
        if (dots == 9) {
          DrawRow<9>(cells.data(), columns, first, count, pixel, pitch, underline);
        } else {
          DrawRow<8>(cells.data(), columns, first, count, pixel, pitch, underline);
        }
        y += count;
        continue;
      }
      for (int line = first; line < first + count; ++line, ++y) {
        uint32_t* pixel = &out.pixels[static_cast<std::size_t>(y) * out.width];
        const bool underlineLine = line == underline;
        if (wide) {
          DrawWideCellLine(cells.data(), columns, dots, line, pixel, underlineLine);
        } else {
          DrawPannedLine(cells.data(), columns, dots, window.shift, line, pixel, underlineLine);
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
