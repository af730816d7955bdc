// Where a picture decoder puts what it decodes: the picture's size, pixel
// format and palette once, then every row as soon as it is decoded.
#pragma once

#include <cstdint>

#include "graphics/device_colour.h"

namespace zirconia {

// Indexed: one byte a pixel, an index into the palette. Rgb: three bytes a
// pixel, red, green, blue, 8-bit levels; no palette. Bgrx: four bytes a
// pixel, blue, green, red and one unused (any value), the 32-bit
// little-endian xxRRGGBBh a direct-colour screen holds, so rows can go
// there as they are.
enum class PixelFormat : uint8_t { Indexed, Rgb, Bgrx };

constexpr uint32_t BytesPerPixel(PixelFormat format) {
  switch (format) {
    case PixelFormat::Indexed:
      return 1;
    case PixelFormat::Rgb:
      return 3;
    case PixelFormat::Bgrx:
      return 4;
  }
  return 1;
}

struct PictureInfo {
  uint16_t width = 0;
  uint16_t height = 0;
  PixelFormat format = PixelFormat::Indexed;
  DacPalette palette{};     // for Indexed
  uint8_t paletteBits = 6;  // the palette's levels: 6 (as the DAC takes them) or 8
};

class PictureSink {
 public:
  virtual ~PictureSink() = default;
  // Once, before any row; false stops the decoder.
  virtual bool Begin(const PictureInfo& info) = 0;
  // Asked before Begin by the decoders of direct-colour pictures: whether
  // Bgrx rows are welcome in place of Rgb (the libraries give either at the
  // same cost, and the screen then takes them without a conversion).
  virtual bool TakesBgrx() const { return false; }
  // `count` pixels of row `row` in the announced format. Rows are numbered
  // 0-65535: damaged data may hand on rows past the last, or one row again.
  virtual void PutRow(uint16_t row, const uint8_t* pixels, uint16_t count) = 0;
};

}  // namespace zirconia
