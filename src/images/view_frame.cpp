// The view frame's shared procedures; see view_frame.h.
#include "images/view_frame.h"

#include <array>

#include "platform/pc.h"
#include "shell/display_modes.h"

namespace zirconia {

namespace {

struct ModeStep {
  uint16_t width;
  uint16_t height;
  DisplayMode displayMode;
  uint16_t mode;
};

// The graphics DisplayModes, smallest first.
constexpr std::array<ModeStep, 6> kModeSteps = {{
    {320, 200, 2, 0x13},
    {640, 400, 3, 0x100},
    {640, 480, 4, 0x101},
    {800, 600, 5, 0x103},
    {1024, 768, 6, 0x105},
    {1280, 1024, 7, 0x107},
}};
constexpr std::size_t kPcxSteps = 4;  // up to 800x600; larger pictures get 1024x768
constexpr uint16_t kFallbackMode = 0x13;
constexpr uint16_t kPcxFallbackMode = 0x105;

constexpr uint8_t kFadeOut = 0;
constexpr uint8_t kViewFadeSpeed = 15;

// A key read, with the second read of an extended key's scan code.
void ReadWholeKey() {
  if (platform::ReadKey() == 0) platform::ReadKey();
}

}  // namespace

const ModeEntry& ChooseAvailableMode(uint16_t width, uint16_t height) {
  for (const ModeStep& step : kModeSteps) {
    if (width <= step.width && height <= step.height && ModeAvailable()[step.displayMode]) {
      return FindMode(step.mode);
    }
  }
  return FindMode(kFallbackMode);
}

const ModeEntry& ChoosePcxMode(uint16_t width, uint16_t height) {
  for (std::size_t i = 0; i < kPcxSteps; ++i) {
    if (width <= kModeSteps[i].width && height <= kModeSteps[i].height) {
      return FindMode(kModeSteps[i].mode);
    }
  }
  return FindMode(kPcxFallbackMode);
}

int32_t CentredOrigin(uint16_t modeSize, uint16_t pictureSize) {
  return int32_t{modeSize / 2} - int32_t{pictureSize / 2};
}

void OpenPictureScreen(GraphicsDevice& device, const ModeEntry& mode, const DacPalette& palette) {
  device.Init(mode, true);
  std::array<DeviceColour, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = DeviceColour{palette[i].red, palette[i].green, palette[i].blue};
  }
  device.SetPalette(table.data(), 255);
}

void FinishView(GraphicsDevice& device) {
  while (platform::KeyWaiting()) ReadWholeKey();
  ReadWholeKey();
  RunFade(kFadeOut, kViewFadeSpeed, true);
  device.Done();
  RestorePalette();
}

}  // namespace zirconia
