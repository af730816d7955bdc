// Direct colour reduced to 256 colours for an adapter without direct-colour
// modes: a palette chosen by median cut over the picture's colours, and
// Floyd-Steinberg error diffusion of each row onto it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "graphics/device_colour.h"

namespace zirconia {

// Counts the picture's colours (15 bits of each, with their full 8-bit
// sums) and cuts them into at most 255 boxes, each box's mean a colour of
// the palette from entry 1 on; entry 0 is black.
class MedianCut {
 public:
  MedianCut();
  void Add(const uint8_t* rgb, uint32_t count);
  // The palette in 8-bit levels; `used` is how many entries it filled.
  DacPalette Build(uint16_t& used) const;

 private:
  std::vector<uint32_t> counts_;
  std::vector<uint64_t> sums_;  // red, green, blue per 15-bit colour
};

// Error diffusion of rows, top to bottom, onto an 8-bit-level palette.
class Dither {
 public:
  Dither(const DacPalette& palette, uint16_t used, uint32_t width);
  // One row of RGB pixels to palette indexes; rows must come in order.
  void Row(const uint8_t* rgb, uint8_t* indexes);

 private:
  uint8_t Nearest(int32_t red, int32_t green, int32_t blue);

  DacPalette palette_;
  uint16_t used_;
  uint32_t width_;
  std::vector<int16_t> known_;   // nearest entry per 15-bit colour, -1 unknown
  std::vector<int32_t> errors_;  // this row's and the next row's, 3 a pixel
};

}  // namespace zirconia
