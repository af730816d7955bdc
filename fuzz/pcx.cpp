// Fuzz target for the PCX decoder: header checks, palette and run lengths,
// read from memory.
#include "fuzz_picture.h"
#include "images/pcx_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  return zcfuzz::Decode(zirconia::DecodePcx, zirconia::PcxStatusText, false, data, size);
}
