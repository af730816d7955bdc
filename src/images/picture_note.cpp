// The views' notes; see picture_note.h.
#include "images/picture_note.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "textscreen/text_output.h"

namespace zirconia {
namespace {

constexpr uint32_t kGlyphSize = 8;
constexpr uint32_t kNoteLines = kGlyphSize + 2;  // a dark line above and below the glyphs
constexpr uint8_t kTextNoteAttribute = 0x4F;     // bright white on red
constexpr uint16_t kTextColumns = 80;

// The ROM's 8x8 glyphs (INT 10h AX=1130h, BH=03h).
std::array<uint8_t, 256 * kGlyphSize> RomGlyphs() {
  platform::Registers regs;
  regs.ax = 0x1130;
  regs.bx = 0x0300;
  platform::Interrupt(0x10, regs);
  std::array<uint8_t, 256 * kGlyphSize> glyphs{};
  platform::MemCopyOut(glyphs.data(), platform::FarPtr{regs.bp, regs.es}, glyphs.size());
  return glyphs;
}

// The note's pixels, line by line: 1 where a glyph is lit, else 0; a
// glyph's width of dark on either side of the text.
std::vector<uint8_t> NotePixels(std::string_view text, uint32_t columns) {
  const std::array<uint8_t, 256 * kGlyphSize> glyphs = RomGlyphs();
  const std::string shown = " " + std::string(text.substr(0, columns - 2)) + " ";
  const uint32_t width = static_cast<uint32_t>(shown.size()) * kGlyphSize;
  std::vector<uint8_t> pixels(std::size_t{width} * kNoteLines, 0);
  for (uint32_t line = 0; line < kGlyphSize; ++line) {
    uint8_t* row = pixels.data() + std::size_t{line + 1} * width;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const uint8_t bits = glyphs[static_cast<uint8_t>(shown[i]) * kGlyphSize + line];
      for (uint32_t dot = 0; dot < kGlyphSize; ++dot)
        row[i * kGlyphSize + dot] = (bits >> (7 - dot)) & 1;
    }
  }
  return pixels;
}

// The palette entries nearest white and black, by the sum of their levels.
void LightAndDark(const DacPalette& palette, uint8_t& light, uint8_t& dark) {
  auto level = [&](std::size_t i) { return palette[i].red + palette[i].green + palette[i].blue; };
  light = dark = 0;
  for (std::size_t i = 1; i < palette.size(); ++i) {
    if (level(i) > level(light)) light = static_cast<uint8_t>(i);
    if (level(i) < level(dark)) dark = static_cast<uint8_t>(i);
  }
}

}  // namespace

void NoteOnPicture(PictureScreen& screen, std::string_view text) {
  DirectScreen& direct = screen.direct();
  GraphicsDevice& device = screen.device();
  const bool isDirect = direct.IsOpen();
  if (!isDirect && !device.IsOpen) return;
  const uint32_t screenWidth = isDirect ? direct.width() : device.Width;
  const uint32_t screenHeight = isDirect ? direct.height() : device.Height;
  if (screenWidth < 3 * kGlyphSize || screenHeight < kNoteLines) return;
  const std::vector<uint8_t> pixels = NotePixels(text, screenWidth / kGlyphSize);
  const uint32_t width = static_cast<uint32_t>(pixels.size() / kNoteLines);
  const int32_t top = static_cast<int32_t>(screenHeight - kNoteLines);
  if (isDirect) {
    const std::array<uint32_t, 2> colours = {direct.Pack(0, 0, 0), direct.Pack(255, 255, 255)};
    std::vector<uint32_t> row(width);
    for (uint32_t line = 0; line < kNoteLines; ++line) {
      for (uint32_t x = 0; x < width; ++x) row[x] = colours[pixels[line * width + x]];
      direct.PutPackedRow(top + static_cast<int32_t>(line), 0, width,
                          reinterpret_cast<const uint8_t*>(row.data()));
    }
    return;
  }
  std::array<uint8_t, 2> colours{};
  LightAndDark(screen.palette(), colours[1], colours[0]);
  std::vector<uint8_t> row(width);
  for (uint32_t line = 0; line < kNoteLines; ++line) {
    for (uint32_t x = 0; x < width; ++x) row[x] = colours[pixels[line * width + x]];
    device.PutWideRow(top + static_cast<int32_t>(line), 0, width, row.data());
  }
}

void NoteOnTextScreen(std::string_view fileName, std::string_view text) {
  std::string line = " " + std::string(fileName) + ": " + std::string(text) + " ";
  line.resize(std::min<std::size_t>(line.size(), kTextColumns));
  const auto column = static_cast<uint16_t>((kTextColumns - line.size()) / 2 + 1);
  PutData(line, column, static_cast<uint16_t>(std::max(1, TextRows() / 2)), kTextNoteAttribute);
}

}  // namespace zirconia
