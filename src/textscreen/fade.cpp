// Palette fades. FadePalette is the palette being faded; each step scales it
// to a brightness level 0-128 and writes all of it to the DAC in one burst
// at the start of a vertical retrace, so a fade takes one frame per step and
// never tears. SavedPalette keeps a second copy for the picture viewers.
#include "textscreen/fade.h"

#include <cstring>

#include "graphics/retrace_wait.h"
#include "graphics/vga_ports.h"
#include "platform/pc.h"
#include "run/run_bound.h"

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

RunBound<FadeState> fade;

}  // namespace

DacPalette& FadePalette() {
  return fade->fadePalette;
}
DacPalette& SavedPalette() {
  return fade->savedPalette;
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
  DacPalette& palette = fade->fadePalette;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = DeviceColour{buffer[i * 3], buffer[i * 3 + 1], buffer[i * 3 + 2]};
  }
}

void SavePalette() {
  FadeState& state = *fade;
  state.savedPalette = state.fadePalette;
}
void RestorePalette() {
  FadeState& state = *fade;
  state.fadePalette = state.savedPalette;
}

void WriteScaledPalette(uint16_t level, uint16_t first, uint16_t count) {
  unsigned scale = level & 0xFF;
  if (scale > kFullLevel) scale = kFullLevel;
  if (count == 0 || first >= 256) return;
  if (first + count > 256) count = static_cast<uint16_t>(256 - first);

  // Scale first, so only the port writes fall inside the retrace.
  const FadeState& state = *fade;
  uint8_t scaled[kPaletteBytes];
  for (unsigned i = 0; i < count; ++i) {
    const DeviceColour& entry = state.fadePalette[first + i];
    scaled[i * 3] = static_cast<uint8_t>(entry.red * scale / kFullLevel);
    scaled[i * 3 + 1] = static_cast<uint8_t>(entry.green * scale / kFullLevel);
    scaled[i * 3 + 2] = static_cast<uint8_t>(entry.blue * scale / kFullLevel);
  }
  platform::PortOut(kDacReadIndexPort, static_cast<uint8_t>(first));
  platform::PortOut(kDacWriteIndexPort, static_cast<uint8_t>(first));
  if (!state.atOnce) WaitForNextRetraceStart();
  for (unsigned i = 0; i < count * 3u; ++i) platform::PortOut(kDacDataPort, scaled[i]);
}

void StartFade(FadeDirection direction, uint8_t speed, bool readFirst) {
  FadeState& state = *fade;
  state.fadeDirection = direction;
  state.fadeLevel = direction == FadeDirection::In ? 0 : kFullLevel;
  if (state.atOnce) state.fadeLevel = direction == FadeDirection::In ? kFadedIn : kFadedOut;
  if (readFirst) ReadPalette();
  state.fadeSpeed = speed;
}

bool FadeStep() {
  FadeState& state = *fade;
  if (state.fadeLevel == kFadedOut) {
    WriteScaledPalette(0, 0, 256);
    return false;
  }
  if (state.fadeLevel == kFadedIn) {
    WriteScaledPalette(kFullLevel, 0, 256);
    return false;
  }
  WriteScaledPalette(static_cast<uint16_t>(state.fadeLevel), 0, 256);
  if (state.fadeDirection == FadeDirection::Out) {
    state.fadeLevel = static_cast<int16_t>(state.fadeLevel - state.fadeSpeed);
    if (state.fadeLevel <= 0) state.fadeLevel = kFadedOut;
  } else {
    state.fadeLevel = static_cast<int16_t>(state.fadeLevel + state.fadeSpeed);
    if (state.fadeLevel >= kFullLevel) state.fadeLevel = kFadedIn;
  }
  return true;
}

void FinishFade() {
  while (FadeStep()) {
  }
}

void SetFadesAtOnce(bool atOnce) {
  fade->atOnce = atOnce;
}

void RunFade(FadeDirection direction, uint8_t speed, bool readFirst) {
  StartFade(direction, speed, readFirst);
  FinishFade();
}

}  // namespace zirconia
