// The render program: the viewer's own loaders and text frame run on the
// PC, but in place of the scroll viewer the page is copied into text
// memory a screen at a time and each screen is handed to the host through
// the capture service, which puts the piece's picture together.
#pragma once

#include <cstdint>
#include <string>

#include "view/view_contract.h"

namespace zirconia {

struct RenderRequest {
  uint8_t cellDots = 0;  // 8 or 9 in place of what the file asks; 0: as it asks
  IceChoice ice = IceChoice::Auto;
};

// Renders each file or directory (an archive is one) the host hands it,
// every file under a directory in turn, until the host has no more; then
// ends the program.
[[noreturn]] void RenderProgramMain(const RenderRequest& request);

// The strip copier the render program puts in the settings' showPage:
// every screen of 80 columns and the mode's rows, left to right, top to
// bottom, each announced to the host.
ViewResult CopyPageToHost(uint16_t handle, int32_t lines, uint16_t pageWidth);

}  // namespace zirconia
