// Fuzz target for the GIF decoder: header, block search, extensions and LZW data,
// reading the input as a file through the emulated DOS services.
#include "fuzz_picture.h"
#include "images/gif_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static zcfuzz::FuzzMachine machine;
  machine.Put("F.GIF", data, size);
  zirconia::GifSink() = {zcfuzz::TouchBegin, zcfuzz::TouchRow};
  zirconia::DecodeGifFile("F.GIF");
  return 0;
}
