// The smooth-scroll viewer: shows the ANSI page from its XMS block in
// 80x25 or 80x50 text, moving by scan lines with acceleration, glide and a
// soft bounce at both ends. Each displayed frame it copies the visible rows
// (plus one) to text memory and sets the CRT controller's preset row scan,
// which together place the page to the scan line.
//
// ScrollStep is the per-frame physics on its own; ScrollView is the loop
// that feeds it KeyState and draws.
#pragma once

#include <cstdint>
#include <functional>

#include "ansi/keyboard_state.h"
#include "view/view_contract.h"
#include "xms/xms.h"

namespace zirconia {

// Position and speed. Speeds are in eighths of a scan line (of a pixel
// sideways) per frame; positive moves down (right) the page.
struct ScrollState {
  int32_t scrollY = 0;  // page scan line at the top of the screen
  int16_t scrollX = 0;  // pixels; the screen starts at page column scrollX / 8 + 1
  int16_t speedY = 0;
  int16_t speedX = 0;
};

// What the physics needs of the page and the text mode.
struct ScrollGeometry {
  int32_t lines = 0;        // the page's line count
  uint16_t pageWidth = 80;  // cells per page row
  uint8_t textRows = 25;    // rows that show the page
  uint8_t charHeight = 16;
  uint8_t charWidth = 8;  // dots per cell: 8 or 9
};

// The position at which the last line is on the screen's bottom row; 0 for
// a page no taller than the screen.
int32_t MaxScrollY(const ScrollGeometry& geometry);
int32_t MaxScrollX(const ScrollGeometry& geometry);

// One frame of movement from the keys held: speeds, move, ends.
void ScrollStep(ScrollState& state, const KeyStateTable& keys, const ScrollGeometry& geometry);

// Shows the page from scan line y, pixel x, and returns at the start of
// the next vertical retrace. Interrupts stay disabled throughout.
//
// A page wider than the screen keeps the bottom text row for a bar that
// shows which columns are in view (a split screen through the line
// compare); the rows above show the page, moved to the dot sideways by the
// display start address and the attribute controller's horizontal panning.
// Its rows are copied whole with the row pitch set to the page width when
// they fit in text memory and the offset register, else as windows of 82
// cells a row.
//
// With a bar, a page no wider than the screen is drawn one row into text
// memory below the bar, split in the same way; without one it fills the
// screen. A wide page's bar shows the one given in place of its columns.
struct ViewBar;
void DrawPage(XmsHandle handle, uint16_t pageWidth, int32_t x, int32_t y,
              const ViewBar* bar = nullptr);

// The bar of a wide page while the rows' bar is not shown: which columns
// are in view from pixel x, with cells of `cellDots`.
ViewBar ColumnBar(uint16_t pageWidth, int32_t x, int32_t cellDots);

// The position bar as `columns` cells (character, attribute): its text,
// then a track whose thumb marks first..last of total (no track for a
// total of 0). Text views put it in text memory; the 160-column view draws
// it in graphics.
void BarCells(const ViewBar& bar, int32_t columns, uint8_t* cells);

// Dots per character cell as the sequencer's clocking mode sets them.
uint8_t CellDots();

// Plays the piece the page was made from at a baud rate (playback.h), on
// the screen as it is, with the view's keyboard handler in place.
using PlayFunction = std::function<void(uint32_t baud)>;

// Runs the viewer until a held key ends the view (HeldKeysEnd) or the
// slideshow moves on; returns how it ended, with the old keyboard vector
// back, the palette faded out and the top of the page shown. The text mode
// and the CRT row offset must be set before. With `play`, the piece is
// played first when the baud setting is on, and the replay key plays it
// again (at 2400 baud when the setting is off).
ViewResult ScrollView(XmsHandle handle, int32_t lines, uint16_t pageWidth, ViewSession& session,
                      const PlayFunction& play = {});

}  // namespace zirconia
