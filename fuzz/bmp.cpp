// Fuzz target for the BMP decoder: header, palette and rows,
// reading the input as a file through the emulated DOS services.
#include "fuzz_picture.h"
#include "images/bmp_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static zcfuzz::FuzzMachine machine;
  machine.Put("F.BMP", data, size);
  zirconia::BmpSink() = {zcfuzz::TouchBegin, zcfuzz::TouchRow};
  zirconia::DecodeBmpFile("F.BMP");
  return 0;
}
