// Fuzz target for the BMP decoder: header, palette and rows, read from
// memory.
#include "fuzz_picture.h"
#include "images/bmp_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  return zcfuzz::Decode(zirconia::DecodeBmp, zirconia::BmpStatusText, true, data, size);
}
