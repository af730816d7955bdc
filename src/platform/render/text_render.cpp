// Text modes: the 400 scan lines of the screen, each the cell line it shows
// after the preset row scan. A row of cells is decoded once (colours after
// blink, the glyph's font block, the ninth-dot rule) and then drawn a cell
// at a time down the row's lines (line by line when panned or in 40
// columns): each glyph line's eight dots come from a table of pixel masks,
// so a cell line is eight selects between background and foreground with no
// per-dot shifting. Where the processor has AVX-512 BW and VBMI, 80-column
// rows are decoded and drawn in whole vectors instead (DrawRowBlocks). The attribute controller's
// horizontal pixel panning moves the picture left by up to a cell; below the CRTC's line compare
// the split screen shows memory from address 0. The cursor is drawn over its cell on the lines of
// the CRTC's cursor start to end.
#include <algorithm>
#include <array>
#include <utility>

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
const bool kHasBlocks =
    kHasAvx512 && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");

// With AVX-512 BW and VBMI a picture line is drawn in blocks of 64 pixels
// rather than a cell at a time: one byte permute picks each pixel's glyph
// byte on the line out of the row's glyph lines, one test against each
// pixel's dot bit gives the block's lit mask, and four blends between the
// row's background and foreground vectors give the pixels, stored whole.
// Which cell and dot each pixel shows depends only on the cell width and
// the panning, so that is worked out at compile time.
constexpr int kGlyphStride = 16;  // glyph lines kept per cell of a row
constexpr int kRowCells = 96;     // cells 0-80 and the padding the decode reaches
constexpr int kGlyphCells = 88;   // the cells whose glyph lines a line's blocks read

template <int Dots>
struct BlockLayout {
  static constexpr int kPixels = kMaxColumns * Dots;
  static constexpr int kBlocks = (kPixels + 63) / 64;
  static constexpr int kVectors = kPixels / 16;
  // The first of the 16 cells whose glyph lines a block reads (a multiple
  // of eight, so the reads are aligned); a block spans at most eight cells.
  std::array<int, kBlocks> blockCell{};
  // Per pixel: where its cell's glyph lines start, from blockCell's.
  alignas(64) std::array<std::array<uint8_t, 64>, kBlocks> glyphByte{};
  // Per pixel: the glyph bit it shows (the eighth dot's for the ninth).
  alignas(64) std::array<std::array<uint8_t, 64>, kBlocks> dotBit{};
  // The pixels that are a ninth dot, lit only in line-graphics cells.
  std::array<uint64_t, kBlocks> ninthDots{};
  // Per 16-pixel vector: the first of the two 16-cell groups it takes its
  // colours from, and each pixel's cell counted from that group's first.
  std::array<int, kVectors> vectorGroup{};
  alignas(64) std::array<std::array<uint32_t, 16>, kVectors> vectorLane{};
  int shift = 0;

  constexpr explicit BlockLayout(int dotsPanned) : shift(dotsPanned) {
    for (int b = 0; b < kBlocks; ++b) {
      blockCell[b] = (b * 64 + shift) / Dots;
      for (int j = 0; j < 64; ++j) {
        const int at = b * 64 + j + shift;
        const int dot = at % Dots;
        glyphByte[b][j] = static_cast<uint8_t>((at / Dots - blockCell[b]) * kGlyphStride);
        dotBit[b][j] = static_cast<uint8_t>(dot < 8 ? 0x80 >> dot : 0x01);
        if (dot == 8) ninthDots[b] |= uint64_t{1} << j;
      }
    }
    for (int v = 0; v < kVectors; ++v) {
      vectorGroup[v] = (v * 16 + shift) / Dots / 16;
      for (int j = 0; j < 16; ++j)
        vectorLane[v][j] = static_cast<uint32_t>((v * 16 + j + shift) / Dots - vectorGroup[v] * 16);
    }
  }
};

// 9-dot cells at every panning; 8-dot cells unpanned only (a block of a
// panned 8-dot line can span nine cells).
template <std::size_t... Shift>
constexpr std::array<BlockLayout<9>, sizeof...(Shift)> NineDotLayouts(
    std::index_sequence<Shift...> /*shifts*/) {
  return {BlockLayout<9>(static_cast<int>(Shift))...};
}
constexpr auto kNineDotLayouts = NineDotLayouts(std::make_index_sequence<9>());
constexpr BlockLayout<8> kEightDotLayout(0);

// GCC 12's AVX-512 intrinsics start from an undefined vector that its
// own uninitialised-use warning then flags.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"

// What every row of a frame shares.
struct TextFrame {
  const uint8_t* text;      // text memory
  const uint8_t* font;      // font memory
  uint32_t fontA, fontB;    // the two character maps' offsets in it
  const uint32_t* colours;  // the 16 attribute colours
  bool blinkEnabled;
  bool blinkOff;      // blinking cells show their background
  bool lineGraphics;  // C0h-DFh repeat the eighth dot as the ninth
  int underline;      // the line mono underlined cells light, or -1
};

// Lines `first` to `first + count - 1` of the row of cells at text memory
// address `rowAddress`, through `layout` (81 cells are drawn when panned).
template <int Dots>
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void DrawRowBlocks(
    const TextFrame& frame, uint32_t rowAddress, int first, int count, uint32_t* __restrict pixel,
    std::size_t pitch, const BlockLayout<Dots>& layout) {
  using Layout = BlockLayout<Dots>;
  constexpr int kGroups = kRowCells / 16;
  // The row's character and attribute bytes, through a copy where they
  // wrap round the end of text memory.
  const uint8_t* bytes = frame.text + rowAddress;
  alignas(64) std::array<uint8_t, kRowCells * 2> wrapped;
  if (rowAddress + kRowCells * 2 > kTextMemoryBytes) {
    for (int i = 0; i < kRowCells * 2; ++i)
      wrapped[i] = frame.text[(rowAddress + i) & (kTextMemoryBytes - 1)];
    bytes = wrapped.data();
  }
  // Each cell's colours, glyph, line-graphics and underline flags.
  __m512i background[kGroups];  // NOLINT(*-avoid-c-arrays): vector type
  __m512i foreground[kGroups];  // NOLINT(*-avoid-c-arrays)
  alignas(64) std::array<uint32_t, kRowCells> glyph;
  const __m512i colours = _mm512_loadu_si512(frame.colours);
  const __m512i backgroundBits = _mm512_set1_epi32(frame.blinkEnabled ? 0x07 : 0x0F);
  const __m512i fontA = _mm512_set1_epi32(static_cast<int>(frame.fontA));
  const __m512i fontB = _mm512_set1_epi32(static_cast<int>(frame.fontB));
  std::array<uint16_t, kGroups> ninth{};
  std::array<uint16_t, kGroups> underlined{};
  for (int g = 0; g < kGroups; ++g) {
    const __m512i cell =
        _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + g * 32)));
    const __m512i code = _mm512_and_si512(cell, _mm512_set1_epi32(0xFF));
    const __m512i attribute = _mm512_srli_epi32(cell, 8);
    const __m512i back = _mm512_permutexvar_epi32(
        _mm512_and_si512(_mm512_srli_epi32(attribute, 4), backgroundBits), colours);
    __m512i fore = _mm512_permutexvar_epi32(attribute, colours);
    if (frame.blinkEnabled && frame.blinkOff)
      fore = _mm512_mask_mov_epi32(fore, _mm512_test_epi32_mask(attribute, _mm512_set1_epi32(0x80)),
                                   back);
    const __m512i block = _mm512_mask_mov_epi32(
        fontB, _mm512_test_epi32_mask(attribute, _mm512_set1_epi32(0x08)), fontA);
    background[g] = back;
    foreground[g] = fore;
    _mm512_store_si512(&glyph[g * 16], _mm512_add_epi32(block, _mm512_slli_epi32(code, 5)));
    if (frame.lineGraphics)
      ninth[g] = _mm512_cmpeq_epi32_mask(_mm512_and_si512(code, _mm512_set1_epi32(0xE0)),
                                         _mm512_set1_epi32(0xC0));
    if (frame.underline >= 0)
      underlined[g] = _mm512_cmpeq_epi32_mask(_mm512_and_si512(attribute, _mm512_set1_epi32(0x07)),
                                              _mm512_set1_epi32(0x01));
  }
  // The row's colours, a vector per 16 pixels.
  __m512i backgrounds[Layout::kVectors];  // NOLINT(*-avoid-c-arrays): vector type
  __m512i foregrounds[Layout::kVectors];  // NOLINT(*-avoid-c-arrays)
  for (int v = 0; v < Layout::kVectors; ++v) {
    const __m512i lane = _mm512_load_si512(layout.vectorLane[v].data());
    const int group = layout.vectorGroup[v];
    backgrounds[v] = _mm512_permutex2var_epi32(background[group], lane, background[group + 1]);
    foregrounds[v] = _mm512_permutex2var_epi32(foreground[group], lane, foreground[group + 1]);
  }
  // The ninth dots that line graphics light.
  std::array<uint64_t, Layout::kBlocks> shown{};
  for (int b = 0; b < Layout::kBlocks; ++b) shown[b] = ~layout.ninthDots[b];
  if constexpr (Dots == 9) {
    for (int g = 0; g < kGroups; ++g) {
      for (unsigned set = ninth[g]; set != 0; set &= set - 1) {
        const int at = (g * 16 + __builtin_ctz(set)) * 9 + 8 - layout.shift;
        if (at >= 0 && at < Layout::kPixels) shown[at / 64] |= uint64_t{1} << (at % 64);
      }
    }
  }
  // Eight glyph lines per cell at a time, a cell's after another, so that
  // a block's glyph bytes on a line are one permute of 128 bytes.
  alignas(64) std::array<uint8_t, kGlyphCells * kGlyphStride> glyphs;
  const int last = first + count;
  for (int part = first / kGlyphStride * kGlyphStride; part < last; part += kGlyphStride) {
    for (int c = 0; c < kGlyphCells; ++c)
      _mm_store_si128(
          reinterpret_cast<__m128i*>(&glyphs[static_cast<std::size_t>(c) * kGlyphStride]),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(frame.font + glyph[c] + part)));
    const int lit = frame.underline - part;
    if (frame.underline >= 0 && lit >= 0 && lit < kGlyphStride) {
      for (int g = 0; g < kGroups; ++g) {
        for (unsigned set = underlined[g]; set != 0; set &= set - 1) {
          const int cell = g * 16 + __builtin_ctz(set);
          if (cell < kGlyphCells)
            glyphs[static_cast<std::size_t>(cell) * kGlyphStride + lit] = 0xFF;
        }
      }
    }
    const int end = std::min(last, part + kGlyphStride);
    for (int l = std::max(first, part); l < end; ++l, pixel += pitch) {
      const __m512i line = _mm512_set1_epi8(static_cast<char>(l - part));
#pragma GCC unroll 16
      for (int b = 0; b < Layout::kBlocks; ++b) {
        const uint8_t* window =
            &glyphs[static_cast<std::size_t>(layout.blockCell[b]) * kGlyphStride];
        const __m512i dots = _mm512_permutex2var_epi8(
            _mm512_loadu_si512(window),
            _mm512_add_epi8(_mm512_load_si512(layout.glyphByte[b].data()), line),
            _mm512_loadu_si512(window + 64));
        const uint64_t lit =
            _mm512_test_epi8_mask(dots, _mm512_load_si512(layout.dotBit[b].data())) & shown[b];
#pragma GCC unroll 4
        for (int q = 0; q < 4; ++q) {
          const int v = b * 4 + q;
          if (v < Layout::kVectors)
            _mm512_storeu_si512(pixel + v * 16,
                                _mm512_mask_blend_epi32(static_cast<__mmask16>(lit >> (q * 16)),
                                                        backgrounds[v], foregrounds[v]));
        }
      }
    }
  }
}
#pragma GCC diagnostic pop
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

void RenderText(const Vga& vga, int64_t frame, RgbImage& out,
                [[maybe_unused]] TextDrawing drawing) {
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
#if defined(__x86_64__) && defined(__GNUC__)
  const TextFrame shared{text,
                         vga.FontMemory(),
                         FontBlockOffset(sequencer.FontBlockA()),
                         FontBlockOffset(sequencer.FontBlockB()),
                         colours.data(),
                         blinkEnabled,
                         !blinkOn,
                         lineGraphics,
                         underline};
#endif
  for (const Window& window : windows) {
    const int drawn = window.shift > 0 ? columns + 1 : columns;
#if defined(__x86_64__) && defined(__GNUC__)
    // Whole 80-column lines go by blocks of pixels where the processor can.
    const bool blocks = drawing == TextDrawing::Fastest && kHasBlocks && columns == kMaxColumns &&
                        (dots == 9 || window.shift == 0);
#endif
    for (int y = window.top; y < window.bottom;) {
      const int scan = y - window.top + window.preset;
      const int row = scan / cellHeight;
      const uint32_t rowAddress = window.start + uint32_t(row) * pitch;
      // The lines of this row that are on screen.
      const int first = scan % cellHeight;
      const int count = std::min(cellHeight - first, window.bottom - y);
#if defined(__x86_64__) && defined(__GNUC__)
      if (blocks) {
        uint32_t* pixel = &out.pixels[static_cast<std::size_t>(y) * out.width];
        const auto pitch = static_cast<std::size_t>(out.width);
        if (dots == 9) {
          DrawRowBlocks<9>(shared, rowAddress & (kTextMemoryBytes - 2), first, count, pixel, pitch,
                           kNineDotLayouts[window.shift]);
        } else {
          DrawRowBlocks<8>(shared, rowAddress & (kTextMemoryBytes - 2), first, count, pixel, pitch,
                           kEightDotLayout);
        }
        y += count;
        continue;
      }
#endif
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
