// TundraDraw pages (.TND): 80 columns of cells, each with a 24-bit
// foreground and background. After the header (a byte 24 and "TUNDRA24")
// every byte is a character drawn at the cursor in the current colours,
// except the codes 1 (cursor to a row and column, each a 32-bit big-endian
// number), 2 (a new foreground, then the character), 4 (a new background,
// then the character) and 6 (both, foreground first). A colour is four bytes,
// 00h, red, green, blue.
#pragma once

#include <cstdint>
#include <vector>

#include "textart/text_art.h"

namespace zirconia {

constexpr uint16_t kTundraWidth = 80;
// Rows a page keeps at most; a cursor code may name any row, so cells below
// this one are dropped.
constexpr int32_t kTundraMaxRows = 8192;

// One cell: the character and its colours as 0xRRGGBB.
struct TundraCell {
  uint8_t character = ' ';
  uint32_t foreground = 0xAAAAAA;
  uint32_t background = 0x000000;
};

// The cells of a page, row after row, kTundraWidth to a row.
struct TundraPage {
  int32_t rows = 0;
  std::vector<TundraCell> cells;
};

// Reads the page, up to the SAUCE data. Ok, Truncated (a code cut by the
// end of the file), BadHeader or EmptyPage.
TextArtStatus ReadTundraPage(ByteSource& source, TundraPage& page);

// DAC entries the 160-column view has for a page's own colours: all but
// the sixteen text colours in entries 0-15.
constexpr uint16_t kTundraDacEntries = 240;

// The page in the sixteen text colours, the nearest of each, with bright
// backgrounds (so intensity backgrounds): a decoder as the other formats'.
// Each row's colours also go to the sink as DAC entries (PutColourRow), at
// most kTundraDacEntries of them.
DecodeResult DecodeTundra(ByteSource& source, PageSink& sink);

// The page's colours through DAC registers: every colour in the DAC's
// 6-bit levels, each cell's foreground and background an index into them.
// When the page uses more colours than `entries`, the most used ones get
// the entries and the others the nearest of those.
struct TundraDacColours {
  std::vector<DeviceColour> palette;  // at most `entries`
  std::vector<uint8_t> foreground;    // one per cell, as TundraPage::cells
  std::vector<uint8_t> background;
};
// `entries` is taken as 1 to 256.
TundraDacColours MapTundraToDac(const TundraPage& page, uint16_t entries);

}  // namespace zirconia
