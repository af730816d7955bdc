// The three picture views, each with its own decoder, sink, palette and device.
#pragma once

#include <string_view>

#include "view/view_contract.h"

namespace zirconia {

// The settings are for text; a picture view takes none of them.
ViewResult ViewGifFile(std::string_view fileName, const ViewSettings& settings = {});
ViewResult ViewPcxFile(std::string_view fileName, const ViewSettings& settings = {});
ViewResult ViewBmpFile(std::string_view fileName, const ViewSettings& settings = {});

// The decoders' sinks and palettes and the views' devices and origins back
// to their program-start state.
void InitImagesModule();

}  // namespace zirconia
