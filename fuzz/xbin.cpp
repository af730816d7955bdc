// libFuzzer target for the XBIN decoder: any bytes, decoded from memory into
// a sink that checks each row against the announced page.
#include "fuzz_text_art.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzart::Decode(zirconia::DecodeXBin, data, size);
}
