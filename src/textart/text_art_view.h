// The viewer of binary text art: decodes the file into a page of cells in
// one XMS block and shows it by the BIN mode, in 80-column text (scrolling
// sideways over wider pages) or with all 160 columns at once in a
// 1280x1024 graphics mode, drawn with the file's own font and palette.
#pragma once

#include <cstdint>
#include <string_view>

#include "textart/text_art.h"
#include "view/view_contract.h"

namespace zirconia {

// How a page is shown: 80 text columns or the 160-column graphics screen,
// with 16- or 8-line cells.
struct BinView {
  bool wide = false;
  uint8_t cellHeight = 16;
  friend constexpr bool operator==(BinView, BinView) = default;
};
// Auto takes 80 columns for pages up to 80 wide, 160 for wider ones, with
// cells as tall as the file's font (8 to 32 lines; 16 without a font).
// Without the 1280x1024 mode every view is in text.
BinView ChooseBinView(BinMode binMode, uint16_t pageWidth, uint8_t fontHeight, bool wideAvailable);

// Shows `fileName` as `format` by the settings' BIN mode; the load
// setting's line limit sizes PCBoard pages and the iCE setting can
// overrule the file. A file that does not decode, or a page that does not
// fit in memory, returns to the list at once. On a BIN whose SAUCE record
// gives no width, W shows it again at 80 columns, or back at 160. Returns
// in 80x25 text, faded out.
ViewResult ViewTextArtFile(std::string_view fileName, TextArtFormat format, ViewSession& session);

}  // namespace zirconia
