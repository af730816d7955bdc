// BMP decoder. An uncompressed 24- or 32-bit bitmap (a header of 40 bytes
// or more, bits 24 or 32, no compression or the standard bit fields) is
// read as RGB from the offset its header gives, either row order. Anything
// else is read as a fixed layout of 8-bit bitmap (54-byte header, 256
// palette entries, uncompressed rows from offset 1078, bottom row first),
// whatever the file says.
#pragma once

#include <cstdint>
#include <string_view>

#include "bytes/byte_source.h"
#include "images/picture_sink.h"

namespace zirconia {

// The largest block the run time's heap hands out in one piece.
constexpr uint16_t kLargestHeapBlock = 65520;

// Row length in the file: the width (0-65535) raised to a multiple of 4.
uint32_t BmpRowBytes(uint16_t width);

enum class BmpStatus : uint8_t {
  Ok,  // every row handed on (a short file repeats what it had)
  CannotOpen,
  RowTooLong,  // a row longer than a heap block holds
  Refused,     // the sink would not take the picture
  TooLarge,    // a direct-colour header promising more pixels than a picture may have
  CutShort,    // a direct-colour file ending before its last row: the rows before stay
};
std::string_view BmpStatusText(BmpStatus status);

[[nodiscard]] BmpStatus DecodeBmp(ByteSource& source, PictureSink& sink);
// The file read through DOS, ".BMP" added to a name without an extension.
[[nodiscard]] BmpStatus DecodeBmpFile(std::string_view fileName, PictureSink& sink);

}  // namespace zirconia
