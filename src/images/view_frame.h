// What the three picture views share as plain procedures (each view keeps
// its own device, origin and sink): the mode choice, the centring
// arithmetic, the palette load and the end of a view (keys, fade, close),
// and each view's reset.
#pragma once

#include <cstdint>

#include "graphics/graphics_device.h"
#include "textscreen/fade.h"
#include "view/view_contract.h"

namespace zirconia {

// GIF and BMP: the smallest available mode that holds the picture, else
// mode 13h.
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

// Steps after the decoder: throw away keys typed meanwhile, wait for the
// key that ends the view (KeyPressEnd), fade the picture out, close the
// device, give the fade palette back.
ViewResult FinishView(GraphicsDevice& device);

// Each view's state back to its program-start values (from InitImagesModule).
void InitGifView();
void InitPcxView();
void InitBmpView();

}  // namespace zirconia
