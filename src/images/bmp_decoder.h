// BMP decoder: a fixed layout of 8-bit bitmap (54-byte header, 256 palette
// entries, uncompressed rows from offset 1078, bottom row first). Nothing
// in the file is tested: a bitmap of another kind is shown as if it had
// this layout.
#pragma once

#include <cstdint>
#include <string_view>

#include "images/image_sink.h"

namespace zirconia {

// The largest block the run time's heap hands out in one piece.
constexpr uint16_t kLargestHeapBlock = 65520;

ImageSink& BmpSink();
DacPalette& BmpPalette();

// Row length in the file: the width (0-65535) raised to a multiple of 4.
uint32_t BmpRowBytes(uint16_t width);

// False when the file cannot be opened (or its row buffer cannot be had).
bool DecodeBmpFile(std::string_view fileName);

void InitBmpModule();

}  // namespace zirconia
