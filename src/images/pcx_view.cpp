// The PCX view: like the GIF view, but it turns the file's 8-bit palette
// into DAC levels itself, chooses its mode without consulting availability,
// and always lets the decoder go on.
#include <string>

#include "images/image_views.h"
#include "images/pcx_decoder.h"
#include "images/view_frame.h"

namespace zirconia {

namespace {

struct PcxView {
  GraphicsDevice device;
  int32_t originX = 0;
  int32_t originY = 0;
};
PcxView view;

bool BeginPcxImage(uint16_t width, uint16_t height, DacPalette& palette) {
  for (DeviceColour& colour : palette) {
    colour =
        DeviceColour{static_cast<uint8_t>(colour.red >> 2), static_cast<uint8_t>(colour.green >> 2),
                     static_cast<uint8_t>(colour.blue >> 2)};
  }
  const ModeEntry& mode = ChoosePcxMode(width, height);
  view.originX = CentredOrigin(mode.Width, width);
  view.originY = CentredOrigin(mode.Height, height);
  OpenPictureScreen(view.device, mode, palette);
  return true;
}

void PutPcxScanLine(const uint8_t* pixels, uint16_t row, uint16_t count) {
  view.device.PutWideRow(int32_t{row} + view.originY, view.originX, count, pixels);
}

}  // namespace

ViewResult ViewPcxFile(std::string_view fileName, const ViewSettings& /*settings*/) {
  std::string name(fileName);
  PcxSink() = PcxImageSink{BeginPcxImage, PutPcxScanLine};
  SavePalette();
  DecodePcxFile(name);
  return FinishView(view.device);
}

void InitPcxView() {
  view = PcxView{};
}

}  // namespace zirconia
