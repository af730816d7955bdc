// The page's build has no libpng or libjpeg of its own yet: there the PNG
// and JPEG viewers find their decoders absent, and a picture of either
// kind opens as one that cannot be read. Native builds use png_decoder.cpp
// and jpeg_decoder.cpp instead, and compile nothing here.
#if defined(ZC_BROWSER)
#include "images/jpeg_decoder.h"
#include "images/png_decoder.h"

namespace zirconia {

std::string_view PngStatusText(PngStatus) {
  return "PNG pictures cannot be read in this build";
}

PngStatus DecodePng(ByteSource&, PictureSink&) {
  return PngStatus::CannotOpen;
}

PngStatus DecodePngFile(std::string_view, PictureSink&) {
  return PngStatus::CannotOpen;
}

std::string_view JpegStatusText(JpegStatus) {
  return "JPEG pictures cannot be read in this build";
}

JpegStatus DecodeJpeg(ByteSource&, PictureSink&) {
  return JpegStatus::CannotOpen;
}

JpegStatus DecodeJpegFile(std::string_view, PictureSink&) {
  return JpegStatus::CannotOpen;
}

}  // namespace zirconia
#endif
