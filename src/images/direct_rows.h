// What the library-backed decoders of direct-colour pictures (PNG, JPEG)
// share: the row format asked of the library, and the hand-off of the
// picture to the sink, Begin first and then each row as it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "images/picture_sink.h"

namespace zirconia {

// Bgrx when the sink takes it, else Rgb.
inline PixelFormat DirectFormatFor(const PictureSink& sink) {
  return sink.TakesBgrx() ? PixelFormat::Bgrx : PixelFormat::Rgb;
}

// How the hand-off ended.
enum class RowsEnd : uint8_t { AllRows, Refused, ReadFailed };

// Begin with `picture`, then rows 0 to height - 1: `readRow(y, buffer)`
// reads row y into a buffer of `rowBytes` and gives the pixels to hand on
// (the buffer itself, or a row it made of it), nullptr when the library
// failed; the rows before a failure stay handed on.
template <typename ReadRow>
RowsEnd HandOnRows(PictureSink& sink, const PictureInfo& picture, std::size_t rowBytes,
                   ReadRow readRow) {
  if (!sink.Begin(picture)) return RowsEnd::Refused;
  std::vector<uint8_t> buffer(rowBytes);
  for (uint32_t y = 0; y < picture.height; ++y) {
    const uint8_t* pixels = readRow(y, buffer.data());
    if (pixels == nullptr) return RowsEnd::ReadFailed;
    sink.PutRow(static_cast<uint16_t>(y), pixels, picture.width);
  }
  return RowsEnd::AllRows;
}

}  // namespace zirconia
