// PNG decoder over the PNG reference library: every colour type and depth,
// palette pictures as palette pictures (their transparency composed on black
// in the palette), the rest as 8-bit RGB with alpha composed on black and
// 16-bit levels cut to their high byte. Rows go to the sink as they are
// decoded; an interlaced picture once all its passes are read.
#pragma once

#include <cstdint>
#include <string_view>

#include "bytes/byte_source.h"
#include "images/picture_sink.h"

namespace zirconia {

enum class PngStatus : uint8_t {
  Ok,  // decoded to its last row
  CannotOpen,
  NotPng,    // no PNG signature
  Damaged,   // the file ends early or its data is corrupt: the rows before stay
  TooLarge,  // the header promises more pixels than a picture may have
  Refused,   // the sink would not take the picture
};
std::string_view PngStatusText(PngStatus status);

[[nodiscard]] PngStatus DecodePng(ByteSource& source, PictureSink& sink);
// The file read through DOS, ".PNG" added to a name without an extension.
[[nodiscard]] PngStatus DecodePngFile(std::string_view fileName, PictureSink& sink);

}  // namespace zirconia
