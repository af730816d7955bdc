// The GIF view: fills the GIF decoder's sink with its own BeginImage and
// PutScanLine, runs the decoder, and ends the view on a key.
#include <string>

#include "images/gif_decoder.h"
#include "images/image_views.h"
#include "images/view_frame.h"

namespace zirconia {

namespace {

struct GifView {
  GraphicsDevice device;
  int32_t originX = 0;
  int32_t originY = 0;
};
GifView view;

void BeginGifImage(uint16_t width, uint16_t height, DacPalette& palette) {
  const ModeEntry& mode = ChooseAvailableMode(width, height);
  view.originX = CentredOrigin(mode.Width, width);
  view.originY = CentredOrigin(mode.Height, height);
  OpenPictureScreen(view.device, mode, palette);
}

void PutGifScanLine(const uint8_t* pixels, uint16_t row, uint16_t count) {
  view.device.PutWideRow(int32_t{row} + view.originY, view.originX, count, pixels);
}

}  // namespace

ViewResult ViewGifFile(std::string_view fileName, const ViewSettings& /*settings*/) {
  std::string name(fileName);
  GifSink() = ImageSink{BeginGifImage, PutGifScanLine};
  SavePalette();
  DecodeGifFile(name);
  return FinishView(view.device);
}

void InitGifView() {
  view = GifView{};
}

}  // namespace zirconia
