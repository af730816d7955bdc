// Palette fades: one 256-colour palette write per vertical retrace, scaled
// from FadePalette to a level 0-128.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/device_colour.h"

namespace zirconia {

DacPalette& FadePalette();
DacPalette& SavedPalette();

// Out runs the palette from full brightness to black, In from black back.
enum class FadeDirection : uint8_t { Out = 0, In = 1 };

void ReadPalette();
void SavePalette();
void RestorePalette();
void WriteScaledPalette(uint16_t level, uint16_t first, uint16_t count);
void StartFade(FadeDirection direction, uint8_t speed, bool readFirst);
bool FadeStep();
// Steps the fade StartFade began until it has written its last palette.
void FinishFade();
// A whole fade: StartFade, then FinishFade.
void RunFade(FadeDirection direction, uint8_t speed, bool readFirst);
// With `atOnce`, a fade writes only its last palette and waits for no
// retrace: for a run that draws for no one watching (the batch renderer),
// which ends with the same palette a frame-by-frame fade leaves.
void SetFadesAtOnce(bool atOnce);

}  // namespace zirconia
