// Animated GIF: after the view has drawn a GIF89a's first image, the frames
// play on the screen with their delays and disposal methods, composed on a
// canvas of the logical screen, looping as the NETSCAPE2.0 extension says
// (each loop it counts plays the frames once more, 0 for ever; without it
// they play once). P pauses and goes on; while paused, the right
// arrow steps one frame. Any other key ends the view.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "graphics/graphics_device.h"
#include "view/view_contract.h"

namespace zirconia {

// Where the first image was drawn on the screen.
struct GifPlacement {
  int32_t originX = 0, originY = 0;
};

// Plays the file's frames on the open 8-bit screen; nullopt when it has
// one image or its animation has run out (the view then waits for a key
// as usual), else how a key ended the view.
std::optional<ViewResult> PlayGifAnimation(std::string_view fileName, GraphicsDevice& device,
                                           const GifPlacement& placement);

}  // namespace zirconia
