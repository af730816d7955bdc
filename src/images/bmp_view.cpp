// The BMP view: fills the BMP decoder's sink with its own BeginImage and
// PutScanLine, runs the decoder, and ends the view on a key.
#include <string>

#include "images/bmp_decoder.h"
#include "images/image_views.h"
#include "images/view_frame.h"

namespace zirconia {

namespace {

struct BmpView {
  GraphicsDevice device;
  int32_t originX = 0;
  int32_t originY = 0;
};
BmpView view;

void BeginBmpImage(uint16_t width, uint16_t height, DacPalette& palette) {
  const ModeEntry& mode = ChooseAvailableMode(width, height);
  view.originX = CentredOrigin(mode.Width, width);
  view.originY = CentredOrigin(mode.Height, height);
  OpenPictureScreen(view.device, mode, palette);
}

void PutBmpScanLine(const uint8_t* pixels, uint16_t row, uint16_t count) {
  view.device.PutWideRow(int32_t{row} + view.originY, view.originX, count, pixels);
}

}  // namespace

ViewResult ViewBmpFile(std::string_view fileName, const ViewSettings& /*settings*/) {
  std::string name(fileName);
  BmpSink() = ImageSink{BeginBmpImage, PutBmpScanLine};
  SavePalette();
  DecodeBmpFile(name);
  return FinishView(view.device);
}

void InitBmpView() {
  view = BmpView{};
}

}  // namespace zirconia
