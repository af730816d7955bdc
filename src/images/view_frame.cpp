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

constexpr uint8_t kScanF6 = 0x40;
constexpr uint16_t kCueLevel = 80;  // of the fade's 128
constexpr uint16_t kFullLevel = 128;
constexpr unsigned kCueMilliseconds = 300;
constexpr unsigned kWaitStepMilliseconds = 50;

// A key through INT 16h AH=00h, which gives the scan code of every key, so
// the keypad's + and - are told from the others.
struct BiosKey {
  uint8_t character = 0;
  uint8_t scanCode = 0;
};

BiosKey ReadBiosKey() {
  platform::Registers regs;
  regs.ax = 0x0000;
  platform::Interrupt(0x16, regs);
  return BiosKey{regs.al(), regs.ah()};
}

// The cue at an end of the list: the picture dims for a moment.
void EndOfListCue() {
  ReadPalette();
  WriteScaledPalette(kCueLevel, 0, 256);
  platform::Pause(kCueMilliseconds);
  WriteScaledPalette(kFullLevel, 0, 256);
}

// While the slideshow runs: waits the picture's seconds, or for a key,
// which may set the seconds (1-9), and any other (but F6) stops the show.
// True when the time ran out.
bool SlideshowWait(Slideshow& show) {
  while (show.running) {
    for (unsigned waited = 0; waited < show.pictureSeconds * 1000u && !platform::KeyWaiting();
         waited += kWaitStepMilliseconds)
      platform::Pause(kWaitStepMilliseconds);
    if (!platform::KeyWaiting()) return true;
    const BiosKey key = ReadBiosKey();
    if (key.character >= '1' && key.character <= '9') {
      show.pictureSeconds = static_cast<uint8_t>(key.character - '0');
    } else if (key.character != 0 || key.scanCode != kScanF6) {
      show.running = false;
    }
  }
  return false;
}

// Waits for the key that ends the view; F6 starts the slideshow, the next
// and previous keys are taken only toward a piece the list holds.
ViewResult WaitForViewEnd(ViewSession& session) {
  Slideshow& show = session.slideshow;
  for (;;) {
    if (show.running && SlideshowWait(show)) {
      if (session.neighbours.next) return ViewResult::NextPiece;
      show.running = false;  // the last piece: the show is over, the view goes on
      continue;
    }
    const BiosKey key = ReadBiosKey();
    if (key.character == 0 && key.scanCode == kScanF6) {
      show.running = true;
      continue;
    }
    const ViewResult result = KeyPressEnd(key.character, key.scanCode);
    if (MoveAllowed(result, session.neighbours)) return result;
    EndOfListCue();
  }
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

ViewResult FinishView(GraphicsDevice& device, ViewSession& session) {
  while (platform::KeyWaiting()) (void)ReadBiosKey();
  const ViewResult result = WaitForViewEnd(session);
  RunFade(FadeDirection::Out, kViewFadeSpeed, true);
  device.Done();
  RestorePalette();
  return result;
}

}  // namespace zirconia
