// PCX decoder: version 5, run-length encoded, 8 bits per pixel, with the
// 256-colour palette at the end of the file. Rows go to the PCX module's
// sink as soon as they are expanded; the palette goes out with the file's
// 8-bit levels (the view turns them into DAC levels).
#pragma once

#include <cstdint>
#include <string_view>

#include "images/image_sink.h"

namespace zirconia {

constexpr std::size_t kPcxRowBufferSize = 4002;
constexpr std::size_t kPcxLongestRun = 63;
// The longest row that still leaves room for a run spilling past its end.
constexpr std::size_t kPcxLongestRow = kPcxRowBufferSize - (kPcxLongestRun - 1);

PcxImageSink& PcxSink();
DacPalette& PcxPalette();

// True when the picture was read to its last row.
bool DecodePcxFile(std::string_view fileName);

void InitPcxModule();

}  // namespace zirconia
