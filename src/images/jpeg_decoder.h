// JPEG decoder over the JPEG reference library (baseline and progressive,
// grey and colour), as 8-bit RGB rows handed to the sink as the library
// gives them out, with the library's default decoding choices.
#pragma once

#include <cstdint>
#include <string_view>

#include "bytes/byte_source.h"
#include "images/picture_sink.h"

namespace zirconia {

enum class JpegStatus : uint8_t {
  Ok,  // decoded to its last row
  CannotOpen,
  NotJpeg,   // no start-of-image marker
  Damaged,   // the library gave up (the rows before stay), or the file ended
             // early (the library finished the picture in grey)
  TooLarge,  // the header promises more pixels than a picture may have
  Refused,   // the sink would not take the picture
};
std::string_view JpegStatusText(JpegStatus status);

[[nodiscard]] JpegStatus DecodeJpeg(ByteSource& source, PictureSink& sink);
// The file read through DOS, ".JPG" added to a name without an extension.
[[nodiscard]] JpegStatus DecodeJpegFile(std::string_view fileName, PictureSink& sink);

}  // namespace zirconia
