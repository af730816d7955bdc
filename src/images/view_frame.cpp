// The view frame's shared procedures; see view_frame.h.
#include "images/view_frame.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "graphics/display_modes.h"
#include "platform/pc.h"

namespace zirconia {

namespace {

constexpr DisplayMode kPcxLargestStep = 5;  // 800x600; larger pictures get 1024x768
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

// The fixed palette of a picture being reduced while it is decoded: 3 bits
// of red, 3 of green, 2 of blue (6-bit levels).
DacPalette FixedPalette() {
  DacPalette palette{};
  for (uint32_t i = 0; i < palette.size(); ++i)
    palette[i] = DeviceColour{static_cast<uint8_t>((i >> 5 & 7) * 63 / 7),
                              static_cast<uint8_t>((i >> 2 & 7) * 63 / 7),
                              static_cast<uint8_t>((i & 3) * 63 / 3)};
  return palette;
}

uint8_t FixedIndex(const uint8_t* rgb) {
  return static_cast<uint8_t>((rgb[0] >> 5) << 5 | (rgb[1] >> 5) << 2 | rgb[2] >> 6);
}

constexpr uint32_t kBounceBytes = 32768;

// XMS moves are of an even number of bytes.
uint32_t Even(uint32_t bytes) {
  return (bytes + 1) & ~uint32_t{1};
}

// Bytes between the program's memory and an XMS block, through a heap
// block; an odd count moves one byte more, which the block's layout keeps
// spare.
void MoveToXms(XmsHandle handle, uint32_t offset, const uint8_t* from, uint32_t bytes) {
  const platform::HeapBlock bounce(Even(std::min(bytes, kBounceBytes)));
  for (uint32_t done = 0; done < bytes; done += kBounceBytes) {
    const uint32_t piece = std::min(kBounceBytes, bytes - done);
    std::memcpy(bounce.bytes(), from + done, piece);
    XmsWrite(handle, platform::AddressOf(bounce.bytes()), offset + done, Even(piece));
  }
}

void MoveFromXms(XmsHandle handle, uint32_t offset, uint8_t* to, uint32_t bytes) {
  const platform::HeapBlock bounce(Even(std::min(bytes, kBounceBytes)));
  for (uint32_t done = 0; done < bytes; done += kBounceBytes) {
    const uint32_t piece = std::min(kBounceBytes, bytes - done);
    XmsRead(handle, offset + done, platform::AddressOf(bounce.bytes()), Even(piece));
    std::memcpy(to + done, bounce.bytes(), piece);
  }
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

bool PictureScreen::TakesBgrx() const {
  return LargestDirectMode().number != 0;
}

bool PictureScreen::Begin(const PictureInfo& info) {
  width_ = info.width;
  height_ = info.height;
  format_ = info.format;
  if (info.format != PixelFormat::Indexed) {
    const DirectMode mode = ChooseDirectMode(info.width, info.height);
    if (mode.number == 0) {
      // No direct colour: a palette picture of the fixed palette until
      // Complete reduces it.
      const ModeEntry& entry = choose_(info.width, info.height);
      originX_ = CentredOrigin(entry.Width, info.width);
      originY_ = CentredOrigin(entry.Height, info.height);
      palette_ = FixedPalette();
      OpenPictureScreen(device_, entry, palette_);
      reduce_ = true;
      indexes_.assign(info.width, 0);
      if (info.format == PixelFormat::Bgrx) rgb_.assign(std::size_t{info.width} * 3, 0);
      const uint64_t kb = (uint64_t{Even(info.width * 3u)} * info.height + 1023) / 1024;
      if (XmsPresent() && kb <= 0xFFFF && kb <= XmsLargestFreeKb() &&
          rgbRows_.Allocate(static_cast<uint16_t>(kb)))
        colours_ = std::make_unique<MedianCut>();
      return true;
    }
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
  if (reduce_) {
    const uint16_t shown = std::min(count, width_);
    if (format_ == PixelFormat::Bgrx) {
      for (uint32_t x = 0; x < shown; ++x) {
        rgb_[x * 3] = pixels[x * 4 + 2];
        rgb_[x * 3 + 1] = pixels[x * 4 + 1];
        rgb_[x * 3 + 2] = pixels[x * 4];
      }
      pixels = rgb_.data();
    }
    for (uint32_t x = 0; x < shown; ++x) indexes_[x] = FixedIndex(pixels + x * 3);
    device_.PutWideRow(int32_t{row} + originY_, originX_, shown, indexes_.data());
    if (colours_ && row < height_) {
      colours_->Add(pixels, shown);
      MoveToXms(rgbRows_.handle(), uint32_t{row} * Even(width_ * 3u), pixels, uint32_t{shown} * 3);
    }
    return;
  }
  if (direct_.IsOpen()) {
    const uint16_t shown = std::min<uint16_t>(count, static_cast<uint16_t>(packed_.size()));
    // Bgrx rows are the screen's pixels already in the usual layout.
    const uint8_t* packed = pixels;
    if (format_ == PixelFormat::Rgb) {
      direct_.PackRow(pixels, packed_.data(), shown);
      packed = reinterpret_cast<const uint8_t*>(packed_.data());
    } else if (!direct_.HoldsBgrx()) {
      direct_.PackBgrxRow(pixels, packed_.data(), shown);
      packed = reinterpret_cast<const uint8_t*>(packed_.data());
    }
    pan_.StoreRow(row, packed, shown);
    direct_.PutPackedRow(int32_t{row} + originY_, originX_, shown, packed);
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

void PictureScreen::Complete() {
  if (!reduce_ || !colours_) return;
  uint16_t used = 0;
  const DacPalette palette = colours_->Build(used);
  colours_.reset();
  for (uint32_t i = 0; i < palette.size(); ++i)
    palette_[i] = DeviceColour{static_cast<uint8_t>(palette[i].red >> 2),
                               static_cast<uint8_t>(palette[i].green >> 2),
                               static_cast<uint8_t>(palette[i].blue >> 2)};
  device_.SetPalette(palette_.data(), 255);
  if (width_ > device_.Width || height_ > device_.Height) (void)pan_.Hold(width_, height_, 1);
  Dither dither(palette, used, width_);
  std::vector<uint8_t> rgb(std::size_t{width_} * 3);
  for (uint32_t y = 0; y < height_; ++y) {
    MoveFromXms(rgbRows_.handle(), y * Even(width_ * 3u), rgb.data(), width_ * 3u);
    dither.Row(rgb.data(), indexes_.data());
    pan_.StoreRow(static_cast<uint16_t>(y), indexes_.data(), width_);
    device_.PutWideRow(int32_t(y) + originY_, originX_, width_, indexes_.data());
  }
  rgbRows_.Free();
}

ViewResult FinishView(PictureScreen& screen, ViewSession& session,
                      std::optional<ViewResult> (*whileShown)(std::string_view, PictureScreen&),
                      std::string_view fileName) {
  screen.Complete();
  while (platform::KeyWaiting()) (void)ReadBiosKey();
  std::optional<ViewResult> ended;
  if (whileShown != nullptr) ended = whileShown(fileName, screen);
  if (!ended && screen.pan().IsHeld())
    ended = screen.pan().Run(screen.direct(), screen.device(), screen.palette());
  const ViewResult result = ended ? *ended : WaitForViewEnd(session);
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
