// What the picture views share: the mode choice, the centring arithmetic,
// the screen a decoder draws into (PictureScreen) and the end of a view
// (keys, fade, close).
#pragma once

#include <cstdint>

#include "graphics/graphics_device.h"
#include "images/picture_sink.h"
#include "textscreen/fade.h"
#include "view/view_contract.h"

namespace zirconia {

// GIF and BMP: the smallest available mode that holds the picture, else
// mode 13h.
const ModeEntry& ChooseAvailableMode(uint16_t width, uint16_t height);
// PCX: the smallest of modes 13h to 103h that holds it, else 105h;
// availability is not consulted.
const ModeEntry& ChoosePcxMode(uint16_t width, uint16_t height);

// The origin that centres `pictureSize` in `modeSize`: negative when the
// picture is the larger. Both sizes are unsigned, so a picture 32768 pixels
// or more across still has its middle on the screen.
int32_t CentredOrigin(uint16_t modeSize, uint16_t pictureSize);

// Opens the device in `mode`, cleared, and loads all 256 colours.
void OpenPictureScreen(GraphicsDevice& device, const ModeEntry& mode, const DacPalette& palette);

// The sink of a picture view: Begin opens the device in the mode `choose`
// gives for the picture's size, loads its palette (8-bit levels taken to
// the DAC's 6) and centres it; rows go to the screen as they come. Only
// palette pictures are shown: a direct-colour one is refused until the
// device can show one.
class PictureScreen final : public PictureSink {
 public:
  using ModeChoice = const ModeEntry& (*)(uint16_t width, uint16_t height);
  explicit PictureScreen(ModeChoice choose) : choose_(choose) {}

  bool Begin(const PictureInfo& info) override;
  void PutRow(uint16_t row, const uint8_t* pixels, uint16_t count) override;
  GraphicsDevice& device() { return device_; }

 private:
  ModeChoice choose_;
  GraphicsDevice device_;
  int32_t originX_ = 0;
  int32_t originY_ = 0;
};

// Steps after the decoder: throw away keys typed meanwhile, wait for the
// key that ends the view (KeyPressEnd), fade the picture out, close the
// device, give the fade palette back.
ViewResult FinishView(GraphicsDevice& device);

}  // namespace zirconia
