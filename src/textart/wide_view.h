// The 160-column road: the page drawn cell by cell into the 1280x1024
// 256-colour mode, 8 dots a cell, with the file's font and palette (or its
// cells' own DAC colours), blinking cells blinking, scrolled by scan lines
// with the text viewer's physics and the text views' position bar.
#pragma once

#include <cstdint>

#include "textart/page_store.h"
#include "view/view_contract.h"

namespace zirconia {

constexpr uint16_t kWideMode = 0x107;
constexpr uint16_t kWideScreenWidth = 1280;
constexpr uint16_t kWideScreenHeight = 1024;
constexpr uint16_t kWideColumns = kWideScreenWidth / 8;

// The 8-dot glyphs of one cell height: the file's font fitted to it, or
// the ROM's. 256 glyphs, or 512 when the file has them.
struct CellFont {
  uint8_t height = 16;
  uint16_t glyphs = 256;
  std::vector<uint8_t> bitmaps;
};
CellFont WideFont(const PageInfo& info, uint8_t cellHeight);

// One screen line of cells as 8-bit pixels (the colour numbers 0-15):
// `line` is the scan line inside the cells, `cells` holds `count` cells.
// `colours`, when given, holds each cell's (foreground, background) DAC
// entries in place of its attribute's colours. Without iCE colours a cell
// with attribute bit 7 shows its background only while `blinkOff`.
void DrawCellLine(const CellFont& font, bool iceColours, const uint8_t* cells, uint16_t count,
                  uint8_t line, uint8_t* pixels, const uint8_t* colours = nullptr,
                  bool blinkOff = false);

// Opens the mode, fades the page in, scrolls until a held key ends the
// view, fades out and closes the mode again (text, as before). `lines` is
// the page height.
ViewResult ShowWidePage(XmsPage& page, int32_t lines, uint8_t cellHeight, ViewSession& session);

}  // namespace zirconia
