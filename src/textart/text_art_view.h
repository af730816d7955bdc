// The viewer of binary text art: decodes the file into a page of cells in
// one XMS block and shows it by the BIN mode, in 80-column text (scrolling
// sideways over wider pages) or with all 160 columns at once in a
// 1280x1024 graphics mode, drawn with the file's own font and palette.
#pragma once

#include <cstdint>
#include <string_view>

#include "textart/text_art.h"

namespace zirconia {

// The selector's BIN mode setting.
enum class BinMode : uint8_t { Text25 = 0, Text50 = 1, Wide25 = 2, Wide50 = 3, Auto = 4 };

// How a page is shown: 80 text columns or the 160-column graphics screen,
// with 16- or 8-line cells.
struct BinView {
  bool wide = false;
  uint8_t cellHeight = 16;
  friend constexpr bool operator==(BinView, BinView) = default;
};
// Auto takes 80 columns for pages up to 80 wide, 160 for wider ones, with
// cells as tall as the file's font (8 lines for fonts of 8 or fewer).
// Without the 1280x1024 mode every view is in text.
BinView ChooseBinView(uint8_t binMode, uint16_t pageWidth, uint8_t fontHeight, bool wideAvailable);

// Shows `fileName` as `format`. lineLimit is the ANSI load setting's row
// limit for PCBoard text (above 0 fixed, else as many rows as XMS holds);
// iceChoice is the selector's iCE setting, which can overrule the file.
// A file that does not decode, or a page that does not fit in memory,
// returns to the selector at once. Returns in 80x25 text, faded out.
void ViewTextArtFile(std::string_view fileName, TextArtFormat format, uint8_t binMode,
                     int32_t lineLimit, uint8_t iceChoice = 0);

}  // namespace zirconia
