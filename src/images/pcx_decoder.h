// PCX decoder: version 5, run-length encoded, 8 bits per pixel, with the
// 256-colour palette at the end of the file. Rows go to the sink as soon as
// they are expanded; the palette goes out with the file's 8-bit levels.
#pragma once

#include <cstdint>
#include <string_view>

#include "bytes/byte_source.h"
#include "images/picture_sink.h"

namespace zirconia {

constexpr std::size_t kPcxRowBufferSize = 4002;
constexpr std::size_t kPcxLongestRun = 63;
// The longest row that still leaves room for a run spilling past its end.
constexpr std::size_t kPcxLongestRow = kPcxRowBufferSize - (kPcxLongestRun - 1);

enum class PcxStatus : uint8_t {
  Ok,  // read to its last row
  CannotOpen,
  NotPcx,     // not version 5, run-length encoded, 8 bits a pixel
  NoPalette,  // no 0Ch marker and 768 bytes at the end of the file
  Refused,    // the sink would not take the picture
};
std::string_view PcxStatusText(PcxStatus status);

[[nodiscard]] PcxStatus DecodePcx(ByteSource& source, PictureSink& sink);
// The file read through DOS.
[[nodiscard]] PcxStatus DecodePcxFile(std::string_view fileName, PictureSink& sink);

}  // namespace zirconia
