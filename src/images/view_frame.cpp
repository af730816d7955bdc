// The view frame's shared procedures; see view_frame.h.
#include "images/view_frame.h"

#include <algorithm>
#include <array>

#include "graphics/display_modes.h"
#include "platform/pc.h"

namespace zirconia {

namespace {

constexpr DisplayMode kPcxLargestStep = 5;  // 800x600; larger pictures get 1024x768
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
  DisplayMode largest = kFirstGraphicsMode;  // 13h is always there
  for (DisplayMode step = kFirstGraphicsMode; step < kDisplayModeCount; ++step) {
    if (!ModeAvailable()[step]) continue;
    const ModeEntry& mode = FindMode(kDisplayModeNumber[step]);
    if (width <= mode.Width && height <= mode.Height) return mode;
    largest = step;
  }
  return FindMode(kDisplayModeNumber[largest]);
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
  if (info.format == PixelFormat::Rgb) {
    const DirectMode mode = ChooseDirectMode(info.width, info.height);
    if (!direct_.Open(mode)) return false;
    originX_ = CentredOrigin(mode.width, info.width);
    originY_ = CentredOrigin(mode.height, info.height);
    packed_.assign(info.width, 0);
    if (info.width > mode.width || info.height > mode.height)
      (void)pan_.Hold(info.width, info.height, 4);
    return true;
  }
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
  palette_ = palette;
  if (info.width > mode.Width || info.height > mode.Height)
    (void)pan_.Hold(info.width, info.height, 1);
  return true;
}

void PictureScreen::PutRow(uint16_t row, const uint8_t* pixels, uint16_t count) {
  if (direct_.IsOpen()) {
    const uint16_t shown = std::min<uint16_t>(count, static_cast<uint16_t>(packed_.size()));
    for (uint32_t x = 0; x < shown; ++x)
      packed_[x] = direct_.Pack(pixels[x * 3], pixels[x * 3 + 1], pixels[x * 3 + 2]);
    pan_.StoreRow(row, reinterpret_cast<const uint8_t*>(packed_.data()), shown);
    direct_.PutPackedRow(int32_t{row} + originY_, originX_, shown, packed_.data());
    return;
  }
  pan_.StoreRow(row, pixels, count);
  device_.PutWideRow(int32_t{row} + originY_, originX_, count, pixels);
}

void FadeDirectOut(DirectScreen& screen, uint8_t speed) {
  constexpr int kFullLevel = 128;
  for (int level = kFullLevel; level > 0; level -= speed)
    screen.ShowScaled(static_cast<uint16_t>(level));
  screen.ShowScaled(0);
}

ViewResult FinishView(PictureScreen& screen) {
  while (platform::KeyWaiting()) (void)ReadWholeKey();
  const ViewResult result =
      screen.pan().IsHeld() ? screen.pan().Run(screen.direct(), screen.device(), screen.palette())
                            : ReadWholeKey();
  if (screen.direct().IsOpen()) {
    FadeDirectOut(screen.direct(), kViewFadeSpeed);
    screen.direct().Close();
    RestorePalette();
    return result;
  }
  RunFade(FadeDirection::Out, kViewFadeSpeed, true);
  screen.device().Done();
  RestorePalette();
  return result;
}

}  // namespace zirconia
