// Fuzz target for the PCX decoder: header checks, palette and run lengths,
// reading the input as a file through the emulated DOS services.
#include "fuzz_picture.h"
#include "images/pcx_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static zcfuzz::FuzzMachine machine;
  machine.Put("F.PCX", data, size);
  zirconia::PcxSink() = {zcfuzz::TouchPcxBegin, zcfuzz::TouchPcxRow};
  zirconia::DecodePcxFile("F.PCX");
  return 0;
}
