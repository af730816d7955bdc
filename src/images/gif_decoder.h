// GIF decoder: reads the header, the colour tables and the block structure
// of a GIF87a or GIF89a file and decodes its first image's LZW data, handing
// the rows to a PictureSink as they complete.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "bytes/byte_source.h"
#include "images/gif_input.h"
#include "images/picture_sink.h"

namespace zirconia {

enum class GifStatus : uint8_t {
  EndCodeReached,  // the image decoded to its end code
  NotGif,          // also: no image in the file
  CutShort,        // header part, colour table or block search cut short
  DataEnded,       // image data ended before the end code
  CodeTooBig,      // a code above NextCode
  NoPreviousCode,  // NextCode with no previous code
  CannotOpen,
  BadCodeSize,  // minimum code size outside 2-8
  Refused,      // the sink would not take the picture
};
std::string_view GifStatusText(GifStatus status);

struct GifImageInfo {
  uint16_t Width = 0;
  uint16_t Height = 0;
  uint16_t ColourBits = 0;
  uint16_t Flags = 0;
  uint16_t Background = 0;
  std::array<uint8_t, 768> RawTable{};
};

constexpr uint16_t kGifInterlaced = 0x40;

// The LZW decoder's code table and history of decoded pixels, some 300 KB.
// A decode makes its own unless it is handed one: a caller that decodes
// many pictures one after another can keep one for all of them, as nothing
// a decode leaves in it is read by the next.
struct GifLzwTables;
struct GifLzwTablesDeleter {
  void operator()(GifLzwTables* tables) const;
};
using GifLzwScratch = std::unique_ptr<GifLzwTables, GifLzwTablesDeleter>;
GifLzwScratch MakeGifLzwScratch();

// `palette` is what a file without a colour table is shown in, and takes
// the colours of the tables the file has (6-bit levels): the caller keeps
// it from one file to the next.
[[nodiscard]] GifStatus DecodeGif(ByteSource& source, PictureSink& sink, DacPalette& palette,
                                  GifLzwTables* scratch = nullptr);
// The file read through DOS, ".GIF" added to a name without an extension.
[[nodiscard]] GifStatus DecodeGifFile(std::string_view fileName, PictureSink& sink,
                                      DacPalette& palette);

// Consumes one extension after its 0x21; false when the file ends inside it.
bool SkipGifExtension(GifInput& input);
[[nodiscard]] GifStatus DecodeGifRaster(GifInput& input, uint16_t minCodeSize,
                                        const GifImageInfo& info, PictureSink& sink,
                                        GifLzwTables* scratch = nullptr);

}  // namespace zirconia
