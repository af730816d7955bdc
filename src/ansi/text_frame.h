// The text-view frame both text viewers show their page in: the text mode
// (25 or 50 rows), the cell width, iCE colours or blink, the file's font
// and colours, the fades, the scroll viewer, and everything put back after.
#pragma once

#include <cstdint>
#include <functional>

#include "ansi/scroll_view.h"
#include "view/view_contract.h"
#include "xms/xms.h"

namespace zirconia {

struct TextFrame {
  bool fiftyRows = false;           // 80x50 (8-line cells) in place of 80x25
  uint8_t cellDots = 0;             // 8 or 9 dots a cell, 0 to leave the mode's
  bool iceColours = false;          // attribute bit 7 brightens the background
  uint16_t rowOffset = 80;          // cells a row of the CRT's offset register
  PageShowFunction show = nullptr;  // what shows the page; null: the scroll viewer
  // Once the mode is set, before the fade in: the file's font and colours.
  std::function<void()> prepare;
  // Plays the piece at a baud rate in the scroll viewer; empty for a page
  // that is not played.
  PlayFunction play;
};

// Shows the page (`lines` rows of pageWidth cells in the block) in the
// frame until the view ends; returns in 80x25 text, faded out, with blink
// and the cell width as they were.
ViewResult ShowInTextFrame(const TextFrame& frame, XmsHandle page, int32_t lines,
                           uint16_t pageWidth, ViewSession& session);

// The palette faded out, then 80x25 text: how every text view ends, also
// one that never showed its page.
void FadeOutToTextScreen();

// INT 10h AX=1003h: BL=1 the attribute's bit 7 blinks, BL=0 it brightens
// the background.
void SetBlink(bool blink);

// Dots per character cell (8 or 9) through the sequencer's clocking mode
// register, held in a synchronous reset while it changes. Gives the value
// the register had, for putting it back.
uint8_t SetCellDots(uint8_t dots);
void RestoreClockingMode(uint8_t value);

}  // namespace zirconia
