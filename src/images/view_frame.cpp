// The view frame's shared procedures; see view_frame.h.
#include "images/view_frame.h"

#include <array>

#include "graphics/display_modes.h"
#include "platform/pc.h"

namespace zirconia {

namespace {

constexpr DisplayMode kPcxLargestStep = 5;  // 800x600; larger pictures get 1024x768
constexpr uint16_t kFallbackMode = kDisplayModeNumber[kFirstGraphicsMode];
constexpr uint16_t kPcxFallbackMode = kDisplayModeNumber[kPcxLargestStep + 1];

constexpr uint8_t kViewFadeSpeed = 15;

// A key read, with the second read of an extended key's scan code.
ViewResult ReadWholeKey() {
  const uint8_t code = platform::ReadKey();
  return KeyPressEnd(code, code == 0 ? platform::ReadKey() : 0);
}

}  // namespace

// The graphics DisplayModes are numbered smallest first.
const ModeEntry& ChooseAvailableMode(uint16_t width, uint16_t height) {
  for (DisplayMode step = kFirstGraphicsMode; step < kDisplayModeCount; ++step) {
    const ModeEntry& mode = FindMode(kDisplayModeNumber[step]);
    if (width <= mode.Width && height <= mode.Height && ModeAvailable()[step]) return mode;
  }
  return FindMode(kFallbackMode);
}

const ModeEntry& ChoosePcxMode(uint16_t width, uint16_t height) {
  for (DisplayMode step = kFirstGraphicsMode; step <= kPcxLargestStep; ++step) {
    const ModeEntry& mode = FindMode(kDisplayModeNumber[step]);
    if (width <= mode.Width && height <= mode.Height) return mode;
  }
  return FindMode(kPcxFallbackMode);
}

int32_t CentredOrigin(uint16_t modeSize, uint16_t pictureSize) {
  return int32_t{modeSize / 2} - int32_t{pictureSize / 2};
}

void OpenPictureScreen(GraphicsDevice& device, const ModeEntry& mode, const DacPalette& palette) {
  device.Init(mode, true);
  device.SetPalette(palette.data(), 255);
}

bool PictureScreen::Begin(const PictureInfo& info) {
  if (info.format != PixelFormat::Indexed) return false;
  DacPalette palette = info.palette;
  if (info.paletteBits == 8) {
    for (DeviceColour& colour : palette) {
      colour = DeviceColour{static_cast<uint8_t>(colour.red >> 2),
                            static_cast<uint8_t>(colour.green >> 2),
                            static_cast<uint8_t>(colour.blue >> 2)};
    }
  }
  const ModeEntry& mode = choose_(info.width, info.height);
  originX_ = CentredOrigin(mode.Width, info.width);
  originY_ = CentredOrigin(mode.Height, info.height);
  OpenPictureScreen(device_, mode, palette);
  return true;
}

void PictureScreen::PutRow(uint16_t row, const uint8_t* pixels, uint16_t count) {
  device_.PutWideRow(int32_t{row} + originY_, originX_, count, pixels);
}

ViewResult FinishView(GraphicsDevice& device) {
  while (platform::KeyWaiting()) (void)ReadWholeKey();
  const ViewResult result = ReadWholeKey();
  RunFade(FadeDirection::Out, kViewFadeSpeed, true);
  device.Done();
  RestorePalette();
  return result;
}

}  // namespace zirconia
