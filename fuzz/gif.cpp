// Fuzz target for the GIF decoder: header, block search, extensions and LZW
// data, read from memory. The palette carries from input to input, as it
// does from file to file in a run.
#include "fuzz_picture.h"
#include "images/gif_decoder.h"

namespace {

zirconia::DacPalette palette{};

zirconia::GifStatus DecodeWithPalette(zirconia::ByteSource& source, zirconia::PictureSink& sink) {
  return zirconia::DecodeGif(source, sink, palette);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  return zcfuzz::Decode(DecodeWithPalette, zirconia::GifStatusText, true, data, size);
}
