// Palette fades: one 256-colour palette write per vertical retrace, scaled
// from FadePalette to a level 0-128.
#pragma once

#include <array>
#include <cstdint>

namespace zirconia {

struct RgbTriple {
  uint8_t red = 0, green = 0, blue = 0;
};
using DacPalette = std::array<RgbTriple, 256>;  // 6-bit levels, 768 bytes

DacPalette& FadePalette();
DacPalette& SavedPalette();

void ReadPalette();
void SavePalette();
void RestorePalette();
void WriteScaledPalette(uint16_t level, uint16_t first, uint16_t count);
void StartFade(uint8_t direction, uint8_t speed, bool readFirst);
bool FadeStep();
// Steps the fade StartFade began until it has written its last palette.
void FinishFade();
// A whole fade: StartFade, then FinishFade.
void RunFade(uint8_t direction, uint8_t speed, bool readFirst);

// Resets the module to its program-start state.
void InitFadeModule();

}  // namespace zirconia
