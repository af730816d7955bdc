// What the picture views share: the mode choice, the centring arithmetic,
// the screen a decoder draws into (PictureScreen) and the end of a view
// (keys, fade, close).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "graphics/direct_screen.h"
#include "graphics/graphics_device.h"
#include "images/colour_reduction.h"
#include "images/picture_pan.h"
#include "images/picture_sink.h"
#include "textscreen/fade.h"
#include "view/view_contract.h"

namespace zirconia {

// GIF and BMP: the smallest available mode that holds the picture, else
// the largest available one.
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
// the DAC's 6) and centres it; rows go to the screen as they come. An RGB
// picture opens the smallest direct-colour mode that holds it instead, and
// is refused when the adapter offers none. A picture larger than its mode
// is also kept whole in XMS (when there is room) for the view to pan over;
// without room its middle is shown as it is. Without direct-colour modes
// an RGB picture is shown in the 8-bit mode a palette picture of its size
// gets: in a fixed palette as it is decoded, then (when XMS held it) in a
// palette of its own by median cut, dithered, once Complete is called.
class PictureScreen final : public PictureSink {
 public:
  using ModeChoice = const ModeEntry& (*)(uint16_t width, uint16_t height);
  explicit PictureScreen(ModeChoice choose) : choose_(choose) {}

  bool Begin(const PictureInfo& info) override;
  // Bgrx when a direct-colour mode is offered: the screen's own layout.
  bool TakesBgrx() const override;
  void PutRow(uint16_t row, const uint8_t* pixels, uint16_t count) override;
  // After the decoder: the reduction to the picture's own palette.
  void Complete();
  // Whether a mode was opened for the picture (a refused one opens none).
  bool IsShown() const { return device_.IsOpen || direct_.IsOpen(); }
  GraphicsDevice& device() { return device_; }
  DirectScreen& direct() { return direct_; }
  PicturePan& pan() { return pan_; }
  const DacPalette& palette() const { return palette_; }
  int32_t originX() const { return originX_; }
  int32_t originY() const { return originY_; }

 private:
  ModeChoice choose_;
  GraphicsDevice device_;
  DirectScreen direct_;
  PicturePan pan_;
  DacPalette palette_{};
  std::vector<uint32_t> packed_;  // a direct-colour row as the screen holds it
  std::vector<uint8_t> indexes_;  // a reduced row
  std::vector<uint8_t> rgb_;      // a Bgrx row as RGB, for the reduction
  PixelFormat format_ = PixelFormat::Indexed;
  uint16_t width_ = 0, height_ = 0;
  // Reduction to 256 colours: the picture's RGB rows and its colours.
  bool reduce_ = false;
  XmsBlock rgbRows_;
  std::unique_ptr<MedianCut> colours_;
  int32_t originX_ = 0;
  int32_t originY_ = 0;
};

// Steps after the decoder: throw away keys typed meanwhile, wait for the
// key that ends the view (KeyPressEnd) or the slideshow's time, fade the
// picture out, close the device, give the fade palette back. A
// direct-colour picture fades in the same steps at the same speed, by
// scaled copies of what is shown. `whileShown`, when given, runs first (an
// animation) and may end the view itself.
ViewResult FinishView(PictureScreen& screen, ViewSession& session,
                      std::optional<ViewResult> (*whileShown)(std::string_view,
                                                              PictureScreen&) = nullptr,
                      std::string_view fileName = {});

// The levels of a fade out at `speed`, as the palette fades step them
// (128 down, one a frame, then 0), shown on the direct-colour screen.
void FadeDirectOut(DirectScreen& screen, uint8_t speed);

}  // namespace zirconia
