// GIF decoder: reads the header, the colour tables and the block structure
// of a GIF87a or GIF89a file and decodes its first image's LZW data, handing
// the rows to the GIF module's ImageSink as they complete.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "images/gif_input.h"
#include "images/image_sink.h"

namespace zirconia {

using GifStatus = uint16_t;
constexpr GifStatus kGifEndCodeReached = 0;
constexpr GifStatus kGifNotGif = 1;          // also: no image in the file
constexpr GifStatus kGifCutShort = 2;        // header part, colour table or block search cut short
constexpr GifStatus kGifDataEnded = 3;       // image data ended before the end code
constexpr GifStatus kGifCodeTooBig = 4;      // a code above NextCode
constexpr GifStatus kGifNoPreviousCode = 5;  // NextCode with no previous code
constexpr GifStatus kGifCannotOpen = 6;
constexpr GifStatus kGifBadCodeSize = 7;  // minimum code size outside 2-8

struct GifImageInfo {
  uint16_t Width = 0;
  uint16_t Height = 0;
  uint16_t ColourBits = 0;
  uint16_t Flags = 0;
  uint16_t Background = 0;
  std::array<uint8_t, 768> RawTable{};
};

constexpr uint16_t kGifInterlaced = 0x40;

// The GIF module's sink slots and palette buffer, which its view fills and
// reads.
ImageSink& GifSink();
DacPalette& GifPalette();

GifStatus DecodeGifFile(std::string_view fileName);
GifStatus ReadGifStream(uint16_t file);
// Consumes one extension after its 0x21; false when the file ends inside it.
bool SkipGifExtension(GifInput& input);
GifStatus DecodeGifRaster(GifInput& input, uint16_t minCodeSize, GifImageInfo& info);

void InitGifModule();

}  // namespace zirconia
