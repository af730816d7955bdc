// Fuzz target for the PNG decoder: the library's chunk and data checks and
// our transforms, read from memory.
#include "fuzz_picture.h"
#include "images/png_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  return zcfuzz::Decode(zirconia::DecodePng, zirconia::PngStatusText, true, data, size);
}
