// Fuzz target for the JPEG decoder: markers, scans and the error exits of
// the library, read from memory.
#include "fuzz_picture.h"
#include "images/jpeg_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  return zcfuzz::Decode(zirconia::DecodeJpeg, zirconia::JpegStatusText, true, data, size);
}
