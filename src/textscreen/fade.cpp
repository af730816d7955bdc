// Palette fades. FadePalette is the palette being faded; each step scales it
// to a brightness level 0-128 and writes all of it to the DAC in one burst
// at the start of a vertical retrace, so a fade takes one frame per step and
// never tears. SavedPalette keeps a second copy for the picture viewers.
#include "textscreen/fade.h"

#include <cstring>

#include "graphics/vga_ports.h"
#include "platform/pc.h"

namespace zirconia {
namespace {

constexpr int16_t kFullLevel = 128;
constexpr int16_t kFadedOut = -1;  // end markers of FadeLevel
constexpr int16_t kFadedIn = -2;
constexpr std::size_t kPaletteBytes = 256 * 3;

struct FadeState {
  DacPalette fadePalette{};
  DacPalette savedPalette{};
  FadeDirection fadeDirection = FadeDirection::Out;
  int16_t fadeLevel = 0;
  uint8_t fadeSpeed = 1;
  bool atOnce = false;  // no steps and no retrace waits
};

FadeState fade;

void WaitForRetraceStart() {
  platform::PortInUntil(kInputStatusPort, kVerticalRetraceBit, 0);
  platform::PortInUntil(kInputStatusPort, kVerticalRetraceBit, kVerticalRetraceBit);
}

}  // namespace

void InitFadeModule() {
  fade = FadeState{};
}

DacPalette& FadePalette() {
  return fade.fadePalette;
}
DacPalette& SavedPalette() {
  return fade.savedPalette;
}

void ReadPalette() {
  // The BIOS fills a buffer in conventional memory; it is copied from there.
  const platform::HeapBlock block(kPaletteBytes);
  uint8_t* const buffer = block.bytes();
  std::memset(buffer, 0, kPaletteBytes);
  platform::FarPtr address = platform::AddressOf(buffer);
  platform::Registers regs;
  regs.ax = 0x1017;
  regs.bx = 0;
  regs.cx = 256;
  regs.es = address.segment;
  regs.dx = address.offset;
  platform::Interrupt(0x10, regs);
  for (std::size_t i = 0; i < fade.fadePalette.size(); ++i) {
    fade.fadePalette[i] = DeviceColour{buffer[i * 3], buffer[i * 3 + 1], buffer[i * 3 + 2]};
  }
}

void SavePalette() {
  fade.savedPalette = fade.fadePalette;
}
void RestorePalette() {
  fade.fadePalette = fade.savedPalette;
}

void WriteScaledPalette(uint16_t level, uint16_t first, uint16_t count) {
  unsigned scale = level & 0xFF;
  if (scale > kFullLevel) scale = kFullLevel;
  if (count == 0 || first >= 256) return;
  if (first + count > 256) count = static_cast<uint16_t>(256 - first);

  // Scale first, so only the port writes fall inside the retrace.
  uint8_t scaled[kPaletteBytes];
  for (unsigned i = 0; i < count; ++i) {
    const DeviceColour& entry = fade.fadePalette[first + i];
    scaled[i * 3] = static_cast<uint8_t>(entry.red * scale / kFullLevel);
    scaled[i * 3 + 1] = static_cast<uint8_t>(entry.green * scale / kFullLevel);
    scaled[i * 3 + 2] = static_cast<uint8_t>(entry.blue * scale / kFullLevel);
  }
  platform::PortOut(kDacReadIndexPort, static_cast<uint8_t>(first));
  platform::PortOut(kDacWriteIndexPort, static_cast<uint8_t>(first));
  if (!fade.atOnce) WaitForRetraceStart();
  for (unsigned i = 0; i < count * 3u; ++i) platform::PortOut(kDacDataPort, scaled[i]);
}

void StartFade(FadeDirection direction, uint8_t speed, bool readFirst) {
  fade.fadeDirection = direction;
  fade.fadeLevel = direction == FadeDirection::In ? 0 : kFullLevel;
  if (fade.atOnce) fade.fadeLevel = direction == FadeDirection::In ? kFadedIn : kFadedOut;
  if (readFirst) ReadPalette();
  fade.fadeSpeed = speed;
}

bool FadeStep() {
  if (fade.fadeLevel == kFadedOut) {
    WriteScaledPalette(0, 0, 256);
    return false;
  }
  if (fade.fadeLevel == kFadedIn) {
    WriteScaledPalette(kFullLevel, 0, 256);
    return false;
  }
  WriteScaledPalette(static_cast<uint16_t>(fade.fadeLevel), 0, 256);
  if (fade.fadeDirection == FadeDirection::Out) {
    fade.fadeLevel = static_cast<int16_t>(fade.fadeLevel - fade.fadeSpeed);
    if (fade.fadeLevel <= 0) fade.fadeLevel = kFadedOut;
  } else {
    fade.fadeLevel = static_cast<int16_t>(fade.fadeLevel + fade.fadeSpeed);
    if (fade.fadeLevel >= kFullLevel) fade.fadeLevel = kFadedIn;
  }
  return true;
}

void FinishFade() {
  while (FadeStep()) {
  }
}

void SetFadesAtOnce(bool atOnce) {
  fade.atOnce = atOnce;
}

void RunFade(FadeDirection direction, uint8_t speed, bool readFirst) {
  StartFade(direction, speed, readFirst);
  FinishFade();
}

}  // namespace zirconia
