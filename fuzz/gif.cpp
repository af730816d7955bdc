// Fuzz target for the GIF decoder: header, block search, extensions and LZW
// data, read from memory. The palette carries from input to input, as it
// does from file to file in a run, and so do the LZW tables: their 300 KB
// are one allocation for the run rather than one an input.
#include "fuzz_picture.h"
#include "images/gif_decoder.h"

namespace {

zirconia::DacPalette palette{};
zirconia::GifLzwScratch lzwTables = zirconia::MakeGifLzwScratch();

zirconia::GifStatus DecodeWithPalette(zirconia::ByteSource& source, zirconia::PictureSink& sink) {
  return zirconia::DecodeGif(source, sink, palette, lzwTables.get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  return zcfuzz::Decode(DecodeWithPalette, zirconia::GifStatusText, true, data, size);
}
